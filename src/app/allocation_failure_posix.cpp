#include <unistd.h>

#include <cstdlib>
#include <limits>

#include "src/app/allocation_failure.hpp"

namespace vornika {

void reportAllocationFailure(const char* line, std::size_t length) {
    // write(2) needs no allocation and no stdio lock.
    (void)!::write(STDERR_FILENO, line, length);
    std::abort();
}

void* allocateAligned(std::size_t bytes, std::size_t alignment) {
    // aligned_alloc wants a multiple of the alignment; rounding up must not wrap around.
    if (bytes > std::numeric_limits<std::size_t>::max() - (alignment - 1)) return nullptr;
    return std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
}

void freeAligned(void* block) noexcept { std::free(block); }

}  // namespace vornika

#pragma once
// What the allocation-failure handler needs from the system: none of it allocates or locks.
// One implementation per platform (allocation_failure_posix.cpp, allocation_failure_windows.cpp).

#include <cstddef>

namespace vornika {

// Writes `length` bytes of `line` to standard error and ends the process at once, abnormally:
// no exit handler, destructor or clean-up runs.
[[noreturn]] void reportAllocationFailure(const char* line, std::size_t length);

// A block of `bytes` aligned to `alignment` (a power of two), or null; freed with freeAligned.
void* allocateAligned(std::size_t bytes, std::size_t alignment);
void freeAligned(void* block) noexcept;

}  // namespace vornika

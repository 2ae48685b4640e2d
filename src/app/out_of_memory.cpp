// A failed allocation anywhere ends the process at once with one line on standard error; no
// handler or clean-up runs after it. Linked into the program only.

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

[[noreturn]] void allocationFailed(std::size_t bytes) {
    char line[96] = "memory allocation of ";
    char* at = line + sizeof("memory allocation of ") - 1;
    at = std::to_chars(at, line + 64, bytes).ptr;
    constexpr char tail[] = " bytes failed\n";
    for (char c : tail) {
        if (c) *at++ = c;
    }
    // write(2) needs no allocation and no stdio lock.
    (void)!::write(STDERR_FILENO, line, static_cast<std::size_t>(at - line));
    std::abort();
}

void* allocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    void* memory = std::malloc(bytes);
    if (!memory) allocationFailed(bytes);
    return memory;
}

void* allocateAligned(std::size_t bytes, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    if (bytes == 0) bytes = 1;
    // aligned_alloc wants a multiple of the alignment; rounding up must not wrap around.
    if (bytes > std::numeric_limits<std::size_t>::max() - (align - 1)) allocationFailed(bytes);
    void* memory = std::aligned_alloc(align, (bytes + align - 1) / align * align);
    if (!memory) allocationFailed(bytes);
    return memory;
}

}  // namespace

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void* operator new(std::size_t bytes, std::align_val_t a) { return allocateAligned(bytes, a); }
void* operator new[](std::size_t bytes, std::align_val_t a) { return allocateAligned(bytes, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

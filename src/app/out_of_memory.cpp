// A failed allocation anywhere ends the process at once with one line on standard error; no
// handler or clean-up runs after it. Linked into the program only.

#include <charconv>
#include <cstdlib>
#include <new>

#include "src/app/allocation_failure.hpp"

namespace {

[[noreturn]] void allocationFailed(std::size_t bytes) {
    char line[96] = "memory allocation of ";
    char* at = line + sizeof("memory allocation of ") - 1;
    at = std::to_chars(at, line + 64, bytes).ptr;
    constexpr char tail[] = " bytes failed\n";
    for (char c : tail) {
        if (c) *at++ = c;
    }
    vornika::reportAllocationFailure(line, static_cast<std::size_t>(at - line));
}

void* allocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    void* memory = std::malloc(bytes);
    if (!memory) allocationFailed(bytes);
    return memory;
}

void* allocateAligned(std::size_t bytes, std::align_val_t alignment) {
    if (bytes == 0) bytes = 1;
    void* memory = vornika::allocateAligned(bytes, static_cast<std::size_t>(alignment));
    if (!memory) allocationFailed(bytes);
    return memory;
}

void freeAligned(void* p) noexcept { vornika::freeAligned(p); }

}  // namespace

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void* operator new(std::size_t bytes, std::align_val_t a) { return allocateAligned(bytes, a); }
void* operator new[](std::size_t bytes, std::align_val_t a) { return allocateAligned(bytes, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }

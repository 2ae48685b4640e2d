#include <malloc.h>
#include <windows.h>

#include <limits>

#include "src/app/allocation_failure.hpp"

namespace vornika {

// The status abort() ends with on Windows. abort() itself is not used: in a program without a
// console the C runtime would show its own message box first.
constexpr UINT kAbnormalEndStatus = 3;

void reportAllocationFailure(const char* line, std::size_t length) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), kAbnormalEndStatus);
    // TerminateProcess does not return for the calling process; this is only for the compiler.
    for (;;) Sleep(INFINITE);
}

// The C runtime has no aligned_alloc; its aligned blocks are freed with their own function.
void* allocateAligned(std::size_t bytes, std::size_t alignment) {
    // _aligned_malloc adds the alignment and a pointer to the size; some runtimes let that wrap
    // around to a tiny block.
    if (bytes > std::numeric_limits<std::size_t>::max() - alignment - sizeof(void*)) return nullptr;
    return _aligned_malloc(bytes, alignment);
}

void freeAligned(void* block) noexcept { _aligned_free(block); }

}  // namespace vornika

#include <windows.h>

#include "tests/app/thread_facts.hpp"

namespace vornika {

namespace {

// Not in MinGW's headers (Windows 10 version 1607 on), so looked up.
HRESULT describeThisThread(PWSTR* description) {
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription");
    if (!found) return E_NOTIMPL;
    return reinterpret_cast<GetDescription>(reinterpret_cast<void (*)()>(found))(GetCurrentThread(),
                                                                                 description);
}

}  // namespace

ThreadFacts currentThreadFacts() {
    ThreadFacts facts;
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    facts.stackBytes = high - low;
    PWSTR description = nullptr;
    if (SUCCEEDED(describeThisThread(&description)) && description) {
        // The name is plain ASCII; anything else would show as '?'.
        for (const wchar_t* c = description; *c; ++c) {
            facts.name += *c < 0x80 ? static_cast<char>(*c) : '?';
        }
        LocalFree(description);
    }
    return facts;
}

}  // namespace vornika

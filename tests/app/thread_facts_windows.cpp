#include <windows.h>

#include "tests/app/thread_facts.hpp"

namespace vornika {

ThreadFacts currentThreadFacts() {
    ThreadFacts facts;
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    facts.stackBytes = high - low;
    PWSTR description = nullptr;
    if (SUCCEEDED(GetThreadDescription(GetCurrentThread(), &description)) && description) {
        // The name is plain ASCII; anything else would show as '?'.
        for (const wchar_t* c = description; *c; ++c) {
            facts.name += *c < 0x80 ? static_cast<char>(*c) : '?';
        }
        LocalFree(description);
    }
    return facts;
}

}  // namespace vornika

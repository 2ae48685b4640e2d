#include <windows.h>

#include <algorithm>

#include "support/machine_time.hpp"

namespace vornika {
namespace {

using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;  // 100 ns
using QueryTime = VOID(WINAPI*)(PULONGLONG);

// QueryInterruptTime came with Windows 10 (and Wine has none); it is looked up rather than
// imported so that the program still starts without it.
QueryTime interruptTimeFunction() {
    const HMODULE kernel = GetModuleHandleW(L"kernelbase.dll");
    const FARPROC found = kernel ? GetProcAddress(kernel, "QueryInterruptTime") : nullptr;
    return reinterpret_cast<QueryTime>(reinterpret_cast<void (*)()>(found));
}

// Time since the system started, sleep and hibernation included.
std::chrono::nanoseconds sinceStart() {
    static const QueryTime query = interruptTimeFunction();
    if (query) {
        ULONGLONG interrupt = 0;
        query(&interrupt);
        return Ticks(static_cast<long long>(interrupt));
    }
    // The tick count counts the same time, at the clock tick's coarser resolution.
    return std::chrono::milliseconds(static_cast<long long>(GetTickCount64()));
}

}  // namespace

MachineTime readMachineTime() {
    // The unbiased interrupt time leaves out the time in sleep and hibernation.
    ULONGLONG unbiased = 0;
    QueryUnbiasedInterruptTime(&unbiased);
    const std::chrono::nanoseconds awake = Ticks(static_cast<long long>(unbiased));
    return MachineTime{awake, std::max(sinceStart() - awake, std::chrono::nanoseconds::zero())};
}

}  // namespace vornika

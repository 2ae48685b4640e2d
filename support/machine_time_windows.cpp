#include "support/machine_time_windows.hpp"

#include <algorithm>

#include "support/machine_time.hpp"
#include "support/system_function_windows.hpp"

namespace vornika {
namespace {

using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;  // 100 ns

InterruptClocks& clocks() {
    static InterruptClocks chosen = systemInterruptClocks();
    return chosen;
}

// Time since the system started, sleep and hibernation included.
std::chrono::nanoseconds sinceStart(const InterruptClocks& from) {
    if (from.sinceStart) {
        ULONGLONG interrupt = 0;
        from.sinceStart(&interrupt);
        return Ticks(static_cast<long long>(interrupt));
    }
    // The tick count counts the same time, at the clock tick's coarser resolution.
    return std::chrono::milliseconds(static_cast<long long>(GetTickCount64()));
}

}  // namespace

InterruptClocks systemInterruptClocks() {
    InterruptClocks system;
    // QueryInterruptTime came with Windows 10, and Wine has none.
    system.sinceStart =
        systemFunction<decltype(system.sinceStart)>(L"kernelbase.dll", "QueryInterruptTime");
    system.awake =
        systemFunction<decltype(system.awake)>(L"kernel32.dll", "QueryUnbiasedInterruptTime");
    return system;
}

void useInterruptClocks(InterruptClocks chosen) { clocks() = chosen; }

MachineTime readMachineTime() {
    const InterruptClocks& from = clocks();
    // The unbiased interrupt time leaves out the time in sleep and hibernation. Every system the
    // program runs on has it; a failure leaves zero.
    ULONGLONG unbiased = 0;
    if (from.awake) from.awake(&unbiased);
    const std::chrono::nanoseconds awake = Ticks(static_cast<long long>(unbiased));
    return MachineTime{awake, std::max(sinceStart(from) - awake, std::chrono::nanoseconds::zero())};
}

}  // namespace vornika

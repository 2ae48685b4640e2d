#pragma once
// The machine's own clocks: how long it has been awake and how long it slept since it started.
// A person's time runs on while the machine sleeps; a monotonic clock alone loses that time on
// Linux, and the wall clock jumps when someone sets it.

#include <chrono>

namespace vornika {

struct MachineTime {
    std::chrono::nanoseconds awake{0};
    std::chrono::nanoseconds slept{0};
};

// One implementation per platform: machine_time_linux.cpp (CLOCK_MONOTONIC, and CLOCK_BOOTTIME's
// lead over it), machine_time_windows.cpp (unbiased interrupt time, and interrupt time's lead over
// it).
MachineTime readMachineTime();

// A steady clock of the time that passed for the user, asleep or awake.
struct ElapsedClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ElapsedClock>;
    static constexpr bool is_steady = true;

    static time_point at(const MachineTime& time) { return time_point(time.awake + time.slept); }
    static time_point now() { return at(readMachineTime()); }
};

}  // namespace vornika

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

// A steady clock of the machine's time, of which it counts what `Counted` keeps.
template <std::chrono::nanoseconds (*Counted)(const MachineTime&)>
struct MachineClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<MachineClock>;
    static constexpr bool is_steady = true;

    static time_point at(const MachineTime& time) { return time_point(Counted(time)); }
    static time_point now() { return at(readMachineTime()); }
};

constexpr std::chrono::nanoseconds awakeAndAsleep(const MachineTime& time) {
    return time.awake + time.slept;
}
constexpr std::chrono::nanoseconds awakeOnly(const MachineTime& time) { return time.awake; }

// The time that passed for the user, asleep or awake.
using ElapsedClock = MachineClock<awakeAndAsleep>;
// The machine's awake time alone: it stands still while the machine sleeps.
using AwakeClock = MachineClock<awakeOnly>;

}  // namespace vornika

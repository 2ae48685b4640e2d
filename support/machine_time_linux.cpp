#include <time.h>

#include <algorithm>

#include "support/machine_time.hpp"

namespace vornika {
namespace {

std::chrono::nanoseconds read(clockid_t clock) {
    timespec now{};
    // Both clocks exist on every kernel the program runs on; a failure leaves zero.
    ::clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

MachineTime readMachineTime() {
    const auto awake = read(CLOCK_MONOTONIC);
    const auto sinceBoot = read(CLOCK_BOOTTIME);
    // Read one after the other, the two may differ by the moment between the calls.
    return MachineTime{awake, std::max(sinceBoot - awake, std::chrono::nanoseconds::zero())};
}

}  // namespace vornika

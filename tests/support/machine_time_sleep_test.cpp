// readMachineTime and the recovery window under a simulated sleep: run by with_clock_shift.sh,
// which preloads a library that moves CLOCK_BOOTTIME and the wall clock by what this test writes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "shell/web_process_recovery.hpp"
#include "support/machine_time.hpp"

namespace vornika {
namespace {

using namespace std::chrono_literals;

// Moves the clocks as a sleep of `slept` does, with the wall clock set by `wallSet` during it.
void sleepFor(std::chrono::nanoseconds slept, std::chrono::nanoseconds wallSet = {}) {
    static std::int64_t shifts[2] = {0, 0};
    shifts[0] += slept.count();
    shifts[1] += (slept + wallSet).count();
    const char* path = std::getenv("VORNIKA_CLOCK_SHIFT");
    ASSERT_NE(path, nullptr) << "run by with_clock_shift.sh";
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, shifts, sizeof shifts, 0), static_cast<ssize_t>(sizeof shifts));
    close(fd);
}

std::chrono::nanoseconds boottime() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TEST(MachineTimeUnderSleep, TheTimeSleptIsReportedAndTheAwakeTimeIsNot) {
    // The preload is in place: a test that did not really move the clock would prove nothing.
    const auto bootBefore = boottime();
    const MachineTime before = readMachineTime();
    // An hour's sleep, with the wall clock set back by the same: the wall clock hides it.
    sleepFor(1h, -1h);
    const MachineTime after = readMachineTime();
    ASSERT_GE(boottime() - bootBefore, 1h);

    // The two clocks are read one after the other, so the split may be off by that moment.
    EXPECT_LT(std::chrono::abs(after.slept - before.slept - 1h), 100ms);
    EXPECT_GE(after.awake, before.awake);
    EXPECT_LT(after.awake - before.awake, 1s);
    EXPECT_LT(std::chrono::abs(ElapsedClock::at(after) - ElapsedClock::at(before) - 1h), 100ms);
}

TEST(MachineTimeUnderSleep, TwoLossesOnEitherSideOfASleepAreNotTooClose) {
    WebProcessRecovery recovery;
    ASSERT_EQ(recovery.recordLoss(ElapsedClock::now()), WebProcessRecovery::Verdict::reload);
    // Moments of awake time apart, but a sleep longer than the window between them.
    sleepFor(WebProcessRecovery::kRepeatWindow + 1s);
    EXPECT_EQ(recovery.recordLoss(ElapsedClock::now()), WebProcessRecovery::Verdict::reload);
    // Without a sleep between, the same two losses are one too many.
    EXPECT_EQ(recovery.recordLoss(ElapsedClock::now()), WebProcessRecovery::Verdict::giveUp);
}

}  // namespace
}  // namespace vornika

// The machine's time read through Windows' interrupt-time clocks, on clocks of the test's own
// that count a sleep, and the recovery window that reads it.

#include "support/machine_time.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "shell/web_process_recovery.hpp"
#include "support/machine_time_windows.hpp"

namespace vornika {
namespace {

using std::chrono::hours;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// What the two clocks say, in their 100 ns ticks.
ULONGLONG interruptTicks = 0;
ULONGLONG unbiasedTicks = 0;

VOID WINAPI fakeInterruptTime(PULONGLONG time) { *time = interruptTicks; }
BOOL WINAPI fakeUnbiasedInterruptTime(PULONGLONG time) {
    *time = unbiasedTicks;
    return TRUE;
}

ULONGLONG ticks(nanoseconds time) { return static_cast<ULONGLONG>(time.count() / 100); }

// A machine awake for `awake` since it started, and asleep for `slept` of the time besides.
void machineAt(nanoseconds awake, nanoseconds slept) {
    unbiasedTicks = ticks(awake);
    interruptTicks = ticks(awake + slept);
}

class MachineTimeWindows : public ::testing::Test {
protected:
    void SetUp() override { useInterruptClocks({&fakeInterruptTime, &fakeUnbiasedInterruptTime}); }
    void TearDown() override { useInterruptClocks(systemInterruptClocks()); }
};

TEST_F(MachineTimeWindows, TheSleepIsTheInterruptTimesLeadOverTheUnbiasedOne) {
    struct Case {
        nanoseconds interrupt;
        nanoseconds unbiased;
        MachineTime expected;
    };
    const Case cases[] = {
        {seconds(1000), seconds(1000), {seconds(1000), seconds(0)}},
        {seconds(1000) + hours(2), seconds(1000), {seconds(1000), hours(2)}},
        // Read one after the other, the awake time may pass the other by a tick: no sleep.
        {seconds(1000), seconds(1000) + nanoseconds(100), {seconds(1000) + nanoseconds(100), {}}},
    };
    for (const Case& c : cases) {
        interruptTicks = ticks(c.interrupt);
        unbiasedTicks = ticks(c.unbiased);
        const MachineTime read = readMachineTime();
        EXPECT_EQ(read.awake, c.expected.awake) << c.interrupt.count();
        EXPECT_EQ(read.slept, c.expected.slept) << c.interrupt.count();
    }
}

// Two losses on either side of a night's sleep are hours apart, with 5 s of awake time between.
TEST_F(MachineTimeWindows, TheRecoveryWindowCountsTheSleep) {
    using Verdict = WebProcessRecovery::Verdict;
    using Clock = WebProcessRecovery::Clock;
    WebProcessRecovery recovery;
    machineAt(seconds(1000), seconds(0));
    EXPECT_EQ(recovery.recordLoss(Clock::now()), Verdict::reload);
    machineAt(seconds(1005), hours(2));
    EXPECT_EQ(recovery.recordLoss(Clock::now()), Verdict::reload);
    machineAt(seconds(1010), hours(2));
    EXPECT_EQ(recovery.recordLoss(Clock::now()), Verdict::giveUp);
}

}  // namespace
}  // namespace vornika

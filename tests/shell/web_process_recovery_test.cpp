#include "shell/web_process_recovery.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vornika {
namespace {

using std::chrono::seconds;

TEST(WebProcessRecovery, ALossIsReloadedUnlessTheOneBeforeWasWithinTheWindow) {
    const auto start = WebProcessRecovery::Clock::time_point{} + seconds(1000);
    struct Case {
        std::vector<int> lossesAt;  // seconds after start
        bool lastReloaded;
    };
    const Case cases[] = {
        {{0}, true},
        {{0, 5}, false},
        {{0, 59}, false},
        {{0, 60}, true},
        // Each loss counts from the one before it, not from the first.
        {{0, 300, 330}, false},
        {{0, 70, 140}, true},
    };
    for (const Case& c : cases) {
        WebProcessRecovery recovery;
        bool reloaded = false;
        for (const int at : c.lossesAt) reloaded = recovery.mayReload(start + seconds(at));
        EXPECT_EQ(reloaded, c.lastReloaded) << "losses ending at " << c.lossesAt.back() << " s";
    }
}

TEST(WebProcessRecovery, TheWindowCountsTheTimeTheMachineSlept) {
    using std::chrono::hours;
    using Clock = WebProcessRecovery::Clock;
    // Lost just before the lid closed, and again 5 s of awake time later, after 2 hours asleep.
    const MachineTime beforeSleep{seconds(1000), seconds(0)};
    const MachineTime afterSleep{seconds(1005), hours(2)};
    WebProcessRecovery recovery;
    EXPECT_TRUE(recovery.mayReload(Clock::at(beforeSleep)));
    EXPECT_TRUE(recovery.mayReload(Clock::at(afterSleep)));
    // Awake time alone still counts: 5 s later with no sleep is too soon.
    EXPECT_FALSE(recovery.mayReload(Clock::at({seconds(1010), hours(2)})));
}

}  // namespace
}  // namespace vornika

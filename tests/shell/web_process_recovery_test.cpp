#include "shell/web_process_recovery.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
        auto verdict = WebProcessRecovery::Verdict::giveUp;
        for (const int at : c.lossesAt) verdict = recovery.recordLoss(start + seconds(at));
        EXPECT_EQ(verdict == WebProcessRecovery::Verdict::reload, c.lastReloaded)
            << "losses ending at " << c.lossesAt.back() << " s";
    }
}

TEST(UnresponsivePage, IsStuckOnceItsReportsHaveGoneOnForTheLimitWithoutALongGap) {
    const auto start = UnresponsivePage::Clock::time_point{} + seconds(1000);
    struct Case {
        std::vector<int> reportsAt;  // seconds after start
        bool stuck;                  // at the last report
    };
    const Case cases[] = {
        {{0}, false},
        {{0, 4, 8}, false},
        {{0, 5, 10}, true},
        {{0, 3, 6, 9, 12}, true},
        // A gap longer than the limit: the page answered in between, and its count starts over.
        {{0, 5, 16, 20}, false},
        {{0, 11, 16, 21}, true},
    };
    for (const Case& c : cases) {
        UnresponsivePage page;
        bool stuck = false;
        for (const int at : c.reportsAt) stuck = page.reported(start + seconds(at));
        EXPECT_EQ(stuck, c.stuck) << "reports ending at " << c.reportsAt.back() << " s";
    }
    // Loaded again, a page is given the whole limit anew.
    UnresponsivePage page;
    page.reported(start);
    page.forget();
    EXPECT_FALSE(page.reported(start + seconds(10)));
}

TEST(UnresponsivePage, CountsOnlyTheTimeTheMachineWasAwake) {
    using Clock = UnresponsivePage::Clock;
    UnresponsivePage page;
    // Unresponsive at 0 s and 4 s, then 7 s asleep, then a report 2 s after waking: 6 s awake.
    EXPECT_FALSE(page.reported(Clock::at({seconds(100), seconds(0)})));
    EXPECT_FALSE(page.reported(Clock::at({seconds(104), seconds(0)})));
    EXPECT_FALSE(page.reported(Clock::at({seconds(106), seconds(7)})));
    // Still unresponsive 4 s of awake time later: 10 s in all.
    EXPECT_TRUE(page.reported(Clock::at({seconds(110), seconds(7)})));
}

// What the user sees of a loss: one notice naming the window and the cause, then the page again;
// a second loss at once ends the program with the report, and no second notice.
TEST(WebProcessRecoveryDeathTest, ASecondLossAtOnceEndsWithTheReportAfterOneNotice) {
    EXPECT_EXIT(
        {
            WebProcessRecovery recovery;
            recovery.recordLossOrEnd("main", "its page stopped responding");
            std::fputs("reloaded\n", stderr);
            recovery.recordLossOrEnd("main", "it crashed");
            std::exit(0);
        },
        ::testing::ExitedWithCode(101),
        "^the web content process of window \"main\" was lost \\(its page stopped responding\\); "
        "the window loads its page again, and a countdown that was running is lost\n"
        "reloaded\n"
        "fatal error at .*: the web content process was lost again within 60 s \\(it "
        "crashed\\); giving up rather than reloading in a loop\n$");
}

TEST(WebProcessRecovery, TheWindowCountsTheTimeTheMachineSlept) {
    using std::chrono::hours;
    using Clock = WebProcessRecovery::Clock;
    // Lost just before the lid closed, and again 5 s of awake time later, after 2 hours asleep.
    const MachineTime beforeSleep{seconds(1000), seconds(0)};
    const MachineTime afterSleep{seconds(1005), hours(2)};
    WebProcessRecovery recovery;
    EXPECT_EQ(recovery.recordLoss(Clock::at(beforeSleep)), WebProcessRecovery::Verdict::reload);
    EXPECT_EQ(recovery.recordLoss(Clock::at(afterSleep)), WebProcessRecovery::Verdict::reload);
    // Awake time alone still counts: 5 s later with no sleep is too soon.
    EXPECT_EQ(recovery.recordLoss(Clock::at({seconds(1010), hours(2)})),
              WebProcessRecovery::Verdict::giveUp);
}

}  // namespace
}  // namespace vornika

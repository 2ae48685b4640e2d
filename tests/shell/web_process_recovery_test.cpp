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

}  // namespace
}  // namespace vornika

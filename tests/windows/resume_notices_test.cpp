// Which of the system's power notices tell of a wake: each wake counts once, however many
// notices the system sends for it.

#include <gtest/gtest.h>

#include <vector>

#include "shell/win32/resume_watch.hpp"

namespace vornika::shell_win32 {
namespace {

TEST(ResumeNotices, EachWakeCountsOnce) {
    struct Case {
        std::vector<WPARAM> events;
        int wakes;
    };
    const Case cases[] = {
        // The user's resume follows the automatic one of the same wake.
        {{PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND}, 1},
        // The automatic one comes at every wake, even with no suspend told between.
        {{PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMEAUTOMATIC}, 2},
        // The user's alone, where the automatic one was missed, still tells of the wake.
        {{PBT_APMSUSPEND, PBT_APMRESUMESUSPEND}, 1},
        {{PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND, PBT_APMSUSPEND, PBT_APMRESUMESUSPEND}, 2},
        {{PBT_APMSUSPEND, PBT_APMPOWERSTATUSCHANGE, PBT_POWERSETTINGCHANGE}, 0},
    };
    for (const Case& c : cases) {
        ResumeNotices notices;
        int wakes = 0;
        for (const WPARAM event : c.events) wakes += notices.isNewResume(event) ? 1 : 0;
        EXPECT_EQ(wakes, c.wakes) << "case " << (&c - cases);
    }
}

}  // namespace
}  // namespace vornika::shell_win32

#include "shell/shell_events.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "config/app_context.hpp"
#include "tests/support/recording_shell.hpp"

namespace vornika {
namespace {

using testing::RecordingShell;

TEST(ShellEvents, TrayIdsAreNewAndNeverTheConfiguredIconsId) {
    ShellEvents events;
    events.addTrayIcon("tray-2", {}, {});  // an id taken before the counter reaches it
    std::set<std::string> ids{"tray-2"};
    for (int i = 0; i < 5; ++i) {
        const std::string id = events.nextTrayId();
        EXPECT_NE(id, kConfiguredTrayId);
        EXPECT_TRUE(ids.insert(id).second) << id << " was handed out twice";
        events.addTrayIcon(id, {}, {});
    }
}

TEST(ShellEvents, TrayEventsReachOnlyTheirIconAndMenuEventsEveryMenuHandler) {
    ShellEvents events;
    std::vector<std::string> seen;
    events.addTrayIcon(kConfiguredTrayId, {}, {});  // the configured icon has no handler
    events.addTrayIcon(
        "tray-1",
        [&](DesktopShell&, const TrayEvent& event) { seen.push_back("tray " + event.iconId); },
        [&](DesktopShell&, const MenuItemEvent& event) { seen.push_back("first " + event.id); });
    events.addTrayIcon("tray-2", {}, [&](DesktopShell&, const MenuItemEvent& event) {
        seen.push_back("second " + event.id);
    });

    RecordingShell shell;
    events.deliverTrayEvent(shell, kConfiguredTrayId, TrayEvent{});
    events.deliverTrayEvent(shell, "tray-2", TrayEvent{});
    events.deliverTrayEvent(shell, "tray-1", TrayEvent{});
    events.deliverMenuEvent(shell, "quit");
    EXPECT_EQ(seen, (std::vector<std::string>{"tray tray-1", "first quit", "second quit"}));
}

TEST(ShellEventsDeathTest, AThrowingHandlerEndsTheProgramWith101) {
    ShellEvents events;
    events.addTrayIcon(
        "tray-1", [](DesktopShell&, const TrayEvent&) { throw std::runtime_error("no window"); },
        {});
    RecordingShell shell;
    EXPECT_EXIT(events.deliverTrayEvent(shell, "tray-1", TrayEvent{}),
                ::testing::ExitedWithCode(101), "tray handler failed: no window");
}

TEST(ShellEventsDeathTest, TheReadyStepMakesTheWindowsThenRunsSetupAndEndsOnAFailure) {
    AppContext context = buildAppContext();
    RecordingShell shell;
    std::vector<std::string> steps;
    const auto create = [&](const WindowEntry& entry) -> Status {
        steps.push_back("window " + entry.label);
        return success();
    };
    runReadyStep(
        shell, context,
        [&](DesktopShell&, const AppContext&) -> Status {
            steps.push_back("setup");
            return success();
        },
        create);
    EXPECT_EQ(steps, (std::vector<std::string>{"window main", "setup"}));

    EXPECT_EXIT(runReadyStep(shell, context, {},
                             [](const WindowEntry&) -> Status { return Error{"no runtime"}; }),
                ::testing::ExitedWithCode(101), "Failed to setup app: no runtime");
    EXPECT_EXIT(
        runReadyStep(
            shell, context,
            [](DesktopShell&, const AppContext&) -> Status { return Error{"no icon"}; }, create),
        ::testing::ExitedWithCode(101),
        "Failed to setup app: error encountered during setup hook: no icon");
}

}  // namespace
}  // namespace vornika

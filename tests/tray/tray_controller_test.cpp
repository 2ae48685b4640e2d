#include "src/tray/tray_controller.hpp"

#include <gtest/gtest.h>

#include <array>

#include "config/app_context.hpp"
#include "tests/support/recording_shell.hpp"

namespace vornika {
namespace {

using testing::RecordingShell;
using Calls = std::vector<std::string>;

const std::array<std::uint8_t, 16 * 16 * 4> kPixels{};

AppContext contextWithIcon() {
    AppContext context;
    context.windowIcon = RgbaImage{16, 16, kPixels};
    return context;
}

TEST(InstallTray, CreatesTheThreeItemMenuAndTheIconWithTheWindowIcon) {
    RecordingShell shell;
    const AppContext context = contextWithIcon();
    ASSERT_TRUE(installTray(shell, context).ok());

    EXPECT_EQ(shell.calls, (Calls{"createMenuItem quit", "createMenuItem hide",
                                  "createMenuItem show", "createMenu 3", "createTrayIcon"}));
    ASSERT_EQ(shell.trayIcons.size(), 1u);
    const TrayIconSpec& details = shell.trayIcons[0].second;
    EXPECT_NE(shell.trayIcons[0].first, "main");
    EXPECT_EQ(details.image.width, 16u);
    EXPECT_EQ(details.image.pixels.data(), kPixels.data());  // borrowed, not copied
    EXPECT_TRUE(details.menuOnLeftPress);
    ASSERT_TRUE(details.menu.has_value());
    EXPECT_EQ(details.menu->items, (std::vector<MenuItem>{{"quit", "Quit", true, std::nullopt},
                                                       {"hide", "Hide", true, std::nullopt},
                                                       {"show", "Show", true, std::nullopt}}));
    EXPECT_TRUE(details.onMenu);
    EXPECT_TRUE(details.onTray);
}

TEST(InstallTray, ReturnsTheErrorWhenTheIconCannotBeCreated) {
    RecordingShell shell;
    shell.failing.insert("createTrayIcon");
    const Status status = installTray(shell, contextWithIcon());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, "no tray");
}

TEST(InstallTrayDeathTest, MenuFailuresAndAMissingIconAreFatal) {
    const auto fatalWith = [](const char* failing, bool withIcon) {
        RecordingShell shell;
        if (*failing) shell.failing.insert(failing);
        AppContext context = withIcon ? contextWithIcon() : AppContext{};
        (void)installTray(shell, context);
    };
    EXPECT_EXIT(fatalWith("createMenuItem", true), ::testing::ExitedWithCode(101),
                "tray menu item quit: no menu item");
    EXPECT_EXIT(fatalWith("createMenu", true), ::testing::ExitedWithCode(101),
                "tray menu: no menu");
    EXPECT_EXIT(fatalWith("", false), ::testing::ExitedWithCode(101),
                "default window icon is missing");
}

struct MenuCase {
    const char* id;
    Calls calls;
    std::vector<int> exits;
};

TEST(HandleMenuEvent, ActsOnExactlyTheThreeIds) {
    const MenuCase cases[] = {
        {"quit", {"requestExit 0"}, {0}},
        {"hide", {"getWindow main", "hideWindow 7"}, {}},
        {"show", {"getWindow main", "showWindow 7"}, {}},
        {"Quit", {}, {}},
        {"show ", {}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        RecordingShell shell;
        handleMenuEvent(shell, MenuItemEvent{c.id});
        EXPECT_EQ(shell.calls, c.calls) << "id '" << c.id << "'";
        EXPECT_EQ(shell.exitRequests, c.exits) << "id '" << c.id << "'";
    }
}

TEST(HandleMenuEvent, QuitStillEndsQuietlyWhenTheLoopIsGone) {
    RecordingShell shell;
    shell.failing.insert("requestExit");
    handleMenuEvent(shell, MenuItemEvent{"quit"});
    EXPECT_EQ(shell.calls, Calls{"requestExit 0"});
}

TEST(HandleTrayEvent, EveryPressAndReleaseShowsResizesAndFocuses) {
    const Calls expected{"getWindow main", "showWindow 7", "setWindowSize 7 600x400",
                         "focusWindow 7"};
    for (auto button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        for (auto state : {ButtonState::Down, ButtonState::Up}) {
            RecordingShell shell;
            handleTrayEvent(shell, TrayEvent{"tray-1", TrayEventKind::Click, button, state});
            EXPECT_EQ(shell.calls, expected);
        }
    }
}

TEST(HandleTrayEvent, OtherPointerEventsDoNothing) {
    for (auto kind : {TrayEventKind::DoubleClick, TrayEventKind::Enter, TrayEventKind::Move,
                      TrayEventKind::Leave}) {
        RecordingShell shell;
        handleTrayEvent(shell, TrayEvent{"tray-1", kind});
        EXPECT_TRUE(shell.calls.empty());
    }
}

TEST(HandleTrayEvent, ResizeAndFocusFailuresAreIgnored) {
    RecordingShell shell;
    shell.failing = {"setWindowSize", "focusWindow"};
    handleTrayEvent(shell, TrayEvent{"tray-1", TrayEventKind::Click});
    EXPECT_EQ(shell.calls.back(), "focusWindow 7");
}

TEST(TrayHandlersDeathTest, AMissingWindowOrAFailedShowOrHideIsFatal) {
    const auto run = [](const char* failing, bool withWindow, auto&& act) {
        RecordingShell shell;
        if (*failing) shell.failing.insert(failing);
        if (!withWindow) shell.windows.clear();
        act(shell);
    };
    const auto hide = [](RecordingShell& s) { handleMenuEvent(s, {"hide"}); };
    const auto show = [](RecordingShell& s) { handleMenuEvent(s, {"show"}); };
    const auto click = [](RecordingShell& s) { handleTrayEvent(s, {"tray-1"}); };
    EXPECT_EXIT(run("", false, hide), ::testing::ExitedWithCode(101), "\"main\" is not there");
    EXPECT_EXIT(run("", false, show), ::testing::ExitedWithCode(101), "\"main\" is not there");
    EXPECT_EXIT(run("", false, click), ::testing::ExitedWithCode(101), "\"main\" is not there");
    EXPECT_EXIT(run("hideWindow", true, hide), ::testing::ExitedWithCode(101), "failed to hide");
    EXPECT_EXIT(run("showWindow", true, show), ::testing::ExitedWithCode(101), "failed to show");
    EXPECT_EXIT(run("showWindow", true, click), ::testing::ExitedWithCode(101), "failed to show");
}

}  // namespace
}  // namespace vornika

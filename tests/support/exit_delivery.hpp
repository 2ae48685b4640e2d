#pragma once
// Drives a real desktop shell's tray icon through an exit requested from its own menu handler.
// Each platform's test links a createNativeTrayIcon of its own that hands the icon's callbacks
// to `capturedTrayIcon`, so the events reach the shell as the notification area would send them.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/app_context.hpp"
#include "shell/desktop_shell.hpp"
#include "shell/registrations.hpp"

namespace vornika::testing {

struct CapturedTrayIcon {
    std::function<void(const TrayEvent&)> onPointer;
    std::function<void(const std::string&)> onMenuPick;
};

inline CapturedTrayIcon capturedTrayIcon;

// What the program's handlers saw: "Quit" asks the shell to exit, then a menu pick and a click
// come that were queued in the loop's last turn.
inline std::vector<std::string> eventsSeenAroundAnExit(DesktopShell& shell) {
    std::vector<std::string> seen;
    static constexpr std::array<std::uint8_t, 4> kPixel{0xff, 0xff, 0xff, 0xff};
    TrayIconSpec icon;
    icon.image = RgbaImage{1, 1, kPixel};
    icon.onTray = [&seen](DesktopShell&, const TrayEvent&) { seen.push_back("tray"); };
    icon.onMenu = [&seen](DesktopShell& target, const MenuItemEvent& event) {
        seen.push_back("menu " + event.id);
        if (event.id == "quit") (void)target.requestExit(0);
    };
    if (auto made = shell.createTrayIcon(std::move(icon)); !made) {
        seen.push_back("no tray icon: " + made.error().message);
        return seen;
    }
    capturedTrayIcon.onPointer(TrayEvent{});
    capturedTrayIcon.onMenuPick("quit");
    capturedTrayIcon.onMenuPick("hide");
    capturedTrayIcon.onPointer(TrayEvent{});
    return seen;
}

// The check itself, on a shell of type `Shell` made as the program makes it.
template <class Shell>
void expectNothingDeliveredOnceTheExitIsRequested() {
    const AppContext context = buildAppContext();
    Registrations registrations;
    Shell shell(context, registrations);
    EXPECT_EQ(eventsSeenAroundAnExit(shell), (std::vector<std::string>{"tray", "menu quit"}));
    EXPECT_TRUE(shell.exitRequested());
}

}  // namespace vornika::testing

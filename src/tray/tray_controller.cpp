#include "src/tray/tray_controller.hpp"

#include <array>
#include <string>

#include "config/app_context.hpp"
#include "support/fatal.hpp"

namespace vornika {
namespace {

struct MenuEntry {
    const char* id;
    const char* label;
};

constexpr std::array<MenuEntry, 3> kMenu{{{"quit", "Quit"}, {"hide", "Hide"}, {"show", "Show"}}};

WindowHandle mainWindow(DesktopShell& shell) {
    const auto window = shell.getWindow(kMainWindowLabel);
    if (!window) fatal("the window \"main\" is not there");
    return *window;
}

void mustSucceed(const Status& status, const char* what) {
    if (!status) fatal(std::string(what) + ": " + status.error().message);
}

}  // namespace

Status installTray(DesktopShell& shell, const AppContext& context) {
    std::vector<MenuItem> items;
    for (const auto& entry : kMenu) {
        auto item = shell.createMenuItem(entry.id, entry.label, true, std::nullopt);
        if (!item) fatal("failed to create the tray menu item " + std::string(entry.id) + ": " +
                         item.error().message);
        items.push_back(std::move(item).value());
    }
    auto menu = shell.createMenu(std::move(items));
    if (!menu) fatal("failed to create the tray menu: " + menu.error().message);
    if (!context.windowIcon) fatal("the default window icon is missing");

    auto icon = shell.createTrayIcon(TrayIconSpec{
        .image = *context.windowIcon,
        .menu = std::move(menu).value(),
        .menuOnLeftPress = true,
        .onMenu = handleMenuEvent,
        .onTray = handleTrayEvent,
    });
    if (!icon) return icon.error();
    return success();
}

void handleMenuEvent(DesktopShell& shell, const MenuItemEvent& event) {
    if (event.id == "quit") {
        // The loop may already be ending; nothing is left to do either way.
        (void)shell.requestExit(0);
    } else if (event.id == "hide") {
        mustSucceed(shell.hideWindow(mainWindow(shell)), "failed to hide the window");
    } else if (event.id == "show") {
        mustSucceed(shell.showWindow(mainWindow(shell)), "failed to show the window");
    }
}

void handleTrayEvent(DesktopShell& shell, const TrayEvent& event) {
    if (event.kind != TrayEventKind::Click) return;
    const WindowHandle window = mainWindow(shell);
    mustSucceed(shell.showWindow(window), "failed to show the window");
    // Resizing and focusing are best effort: the window is already back.
    (void)shell.setWindowSize(window, kTrayClickWidth, kTrayClickHeight);
    (void)shell.focusWindow(window);
}

}  // namespace vornika

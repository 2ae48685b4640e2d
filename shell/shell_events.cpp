#include "shell/shell_events.hpp"

#include <algorithm>
#include <utility>

#include "config/app_context.hpp"

namespace vornika {

std::string ShellEvents::nextTrayId() {
    const auto taken = [this](const std::string& id) {
        return id == kConfiguredTrayId ||
               std::any_of(icons_.begin(), icons_.end(),
                           [&id](const Icon& icon) { return icon.id == id; });
    };
    std::string id;
    do {
        id = "tray-" + std::to_string(++trayCount_);
    } while (taken(id));
    return id;
}

void ShellEvents::addTrayIcon(std::string id, TrayHandler onTray, MenuHandler onMenu) {
    icons_.push_back(Icon{std::move(id), std::move(onTray)});
    if (onMenu) menuHandlers_.push_back(std::move(onMenu));
}

void ShellEvents::deliverMenuEvent(DesktopShell& shell, const std::string& itemId) const {
    if (!delivering_) return;
    // A handler may register more handlers; this event goes to those registered now.
    const std::vector<MenuHandler> handlers = menuHandlers_;
    const MenuItemEvent event{itemId};
    for (const MenuHandler& handler : handlers) {
        runHandler("menu handler", [&] { handler(shell, event); });
    }
}

void ShellEvents::deliverTrayEvent(DesktopShell& shell, const std::string& iconId,
                                   TrayEvent event) const {
    if (!delivering_) return;
    for (const Icon& icon : icons_) {
        if (icon.id != iconId || !icon.onTray) continue;
        const TrayHandler handler = icon.onTray;
        event.iconId = iconId;
        runHandler("tray handler", [&] { handler(shell, event); });
        return;
    }
}

Status addConfiguredTrayIcon(
    const AppContext& context,
    const std::function<Result<std::string>(std::string id, TrayIconSpec details)>& addTrayIcon) {
    const auto& tray = context.config.tray;
    if (!tray) return success();
    if (!context.trayImage) return Error{"the tray entry has no tray image"};
    auto created =
        addTrayIcon(tray->id.value_or(kConfiguredTrayId),
                    TrayIconSpec{*context.trayImage, std::nullopt, tray->menuOnLeftClick, {}, {}});
    if (!created) return created.error();
    return success();
}

void runReadyStep(DesktopShell& shell, const AppContext& context, const SetupStep& setup,
                  const std::function<Status(const WindowEntry&)>& createWindow) {
    for (const WindowEntry& entry : context.config.windows) {
        if (!entry.create) continue;
        if (auto created = createWindow(entry); !created) {
            fatal("Failed to setup app: " + created.error().message);
        }
    }
    if (!setup) return;
    Status outcome = success();
    runHandler("the setup step", [&] { outcome = setup(shell, context); });
    if (!outcome) {
        fatal("Failed to setup app: error encountered during setup hook: " +
              outcome.error().message);
    }
}

std::string documentAddress(std::string_view origin, std::string_view url) {
    while (url.starts_with('/')) url.remove_prefix(1);
    return std::string(origin) + "/" + std::string(url);
}

}  // namespace vornika

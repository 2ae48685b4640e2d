#pragma once
// What every desktop backend does alike with the program's handlers: the ids of tray icons, the
// delivery of menu and tray events (a handler that throws is fatal), and the loop's first turn.

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop_shell.hpp"
#include "shell/registrations.hpp"
#include "support/fatal.hpp"

namespace vornika {

struct AppContext;
struct WindowEntry;

// The id of the tray icon of the configuration's TrayEntry when the entry names none.
inline constexpr char kConfiguredTrayId[] = "main";

// A handler that throws would unwind through the toolkit's or the system's C code; end the
// program cleanly instead.
template <class Call>
void runHandler(std::string_view what, Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        fatal(std::string(what) + " failed: " + e.what());
    } catch (...) {
        fatal(std::string(what) + " failed with an unknown exception");
    }
}

class ShellEvents {
public:
    // An id no icon has, never kConfiguredTrayId.
    std::string nextTrayId();
    // `onTray` gets the pointer events of icon `id`; `onMenu`, if any, every menu event.
    void addTrayIcon(std::string id, TrayHandler onTray, MenuHandler onMenu);
    void deliverMenuEvent(DesktopShell& shell, const std::string& itemId) const;
    void deliverTrayEvent(DesktopShell& shell, const std::string& iconId, TrayEvent event) const;
    // Once an exit has been asked for, no event reaches a handler any more: the loop still ends
    // its turn, and an event queued in it would find the program's windows gone.
    void stopDelivery() { delivering_ = false; }

private:
    struct Icon {
        std::string id;
        TrayHandler onTray;
    };
    std::vector<Icon> icons_;
    std::vector<MenuHandler> menuHandlers_;
    unsigned trayCount_ = 0;
    bool delivering_ = true;
};

// While the shell is built: the tray icon of the configuration's TrayEntry, if it has one, which
// shows the picture and nothing else (no menu, no handler). `addTrayIcon` is the backend's own.
Status addConfiguredTrayIcon(
    const AppContext& context,
    const std::function<Result<std::string>(std::string id, TrayIconSpec details)>& addTrayIcon);

// The loop's first turn: every window entry marked for creation, in order, then the setup step.
// A window that cannot be made, or a failed setup step, is fatal.
void runReadyStep(DesktopShell& shell, const AppContext& context, const SetupStep& setup,
                  const std::function<Status(const WindowEntry&)>& createWindow);

// The address of a window entry's document at the program's origin.
std::string documentAddress(std::string_view origin, std::string_view url);

}  // namespace vornika

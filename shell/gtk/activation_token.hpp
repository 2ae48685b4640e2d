#pragma once
// A click on a tray icon that the panel reports over the bus happened in the panel, not in this
// program, so nothing of this program's own records it as the user's latest action. The window
// manager or compositor may then refuse to raise and focus a window that is already shown
// behind others. A focus step while the click's events are delivered may therefore vouch for
// it: on Wayland with the activation token the panel handed over (xdg-activation), if it did,
// which serves the first focus step only; on X11 with the display server's time, which is as
// recent as the click. A click leaves nothing behind. Main thread only.

#include <optional>
#include <string>

namespace vornika::shell_gtk {

// What a focus step may vouch with: the panel's token, when it handed one over.
struct PanelClick {
    std::optional<std::string> token;
    friend bool operator==(const PanelClick&, const PanelClick&) = default;
};

// Makes a panel's click, with `token` if any, the one being delivered for as long as the scope
// lives.
class ActivationScope {
public:
    explicit ActivationScope(std::optional<std::string> token);
    ~ActivationScope();
    ActivationScope(const ActivationScope&) = delete;
    ActivationScope& operator=(const ActivationScope&) = delete;

private:
    std::optional<PanelClick> previous_;
};

// The panel's click being delivered, nothing outside one; its token only the first time.
std::optional<PanelClick> takePanelClick();

}  // namespace vornika::shell_gtk

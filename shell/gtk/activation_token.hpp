#pragma once
// The activation token a panel may hand over with a click on a tray icon (xdg-activation on
// Wayland): without one the compositor may refuse to raise and focus a window that is already
// shown behind others. The icon makes the token available only while the events of the click
// it came with are delivered; the first focus step in them uses it, and a token no focus step
// used is dropped with the click. Main thread only.

#include <optional>
#include <string>

namespace vornika::shell_gtk {

// Makes `token` the click's token for as long as the scope lives.
class ActivationScope {
public:
    explicit ActivationScope(std::optional<std::string> token);
    ~ActivationScope();
    ActivationScope(const ActivationScope&) = delete;
    ActivationScope& operator=(const ActivationScope&) = delete;

private:
    std::optional<std::string> previous_;
};

// The token of the click being delivered, once; nothing outside a click or after the first use.
std::optional<std::string> takeActivationToken();

}  // namespace vornika::shell_gtk

#pragma once
// The program's own tray icon: a menu with "Quit", "Hide" and "Show", and a click that brings the
// window back. Stateless: every action looks the window "main" up again.

#include "shell/desktop_shell.hpp"
#include "support/result.hpp"

namespace vornika {

struct AppContext;

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr double kTrayClickWidth = 600.0;
inline constexpr double kTrayClickHeight = 400.0;

// The setup step: creates the menu and the icon. A failure to create the menu, or a missing
// window icon, is fatal; a failure to create the icon is returned.
Status installTray(DesktopShell& shell, const AppContext& context);

void handleMenuEvent(DesktopShell& shell, const MenuItemEvent& event);
void handleTrayEvent(DesktopShell& shell, const TrayEvent& event);

}  // namespace vornika

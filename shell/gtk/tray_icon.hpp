#pragma once
// One icon in the desktop's notification area, as the platform draws it. The shell gives it a
// menu and callbacks; the icon reports each pointer event and each menu item picked, and opens
// the menu on the presses the shell asks for.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/rgba_image.hpp"
#include "shell/desktop_shell.hpp"
#include "support/result.hpp"

typedef struct _GtkWidget GtkWidget;

namespace vornika::shell_gtk {

// The kind, button and button state of a TrayEvent; the shell fills in the icon's id.
using TrayPointerFn = std::function<void(const TrayEvent&)>;
// The id of a menu item picked in a menu that the desktop draws itself.
using MenuPickFn = std::function<void(const std::string&)>;

class NativeTrayIcon {
public:
    virtual ~NativeTrayIcon() = default;  // takes the icon out of the notification area
};

struct NativeTrayIconDetails {
    RgbaImage image;                // scaled to the size the notification area gives
    GtkWidget* menu = nullptr;      // a GtkMenu drawn by the toolkit; must outlive the icon
    std::optional<Menu> menuItems;  // the same menu, for desktops that draw it themselves
    bool menuOnLeftPress = true;    // the menu always opens on a right press
    TrayPointerFn onPointer;
    MenuPickFn onMenuPick;
    std::string itemId;  // tells the desktop this icon from the program's others
};

Result<std::unique_ptr<NativeTrayIcon>> createNativeTrayIcon(NativeTrayIconDetails details);

}  // namespace vornika::shell_gtk

#pragma once
// One icon in the notification area. The shell gives it a picture, an optional menu and
// callbacks; the icon reports each pointer event and each menu item picked.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/rgba_image.hpp"
#include "shell/desktop_shell.hpp"
#include "support/result.hpp"

namespace vornika::shell_win32 {

// Kind, button and state of a TrayEvent; the shell fills in the icon's id.
using TrayPointerFn = std::function<void(const TrayEvent&)>;
using MenuPickFn = std::function<void(const std::string& itemId)>;

struct NativeTrayIconDetails {
    RgbaImage image;           // any size; made at the notification area's size
    std::optional<Menu> menu;  // opens on a right press, and on a left press with menuOnLeftPress
    bool menuOnLeftPress = true;
    TrayPointerFn onPointer;  // main thread
    MenuPickFn onMenuPick;    // main thread
};

class NativeTrayIcon {
public:
    virtual ~NativeTrayIcon() = default;  // takes the icon out of the notification area
};

Result<std::unique_ptr<NativeTrayIcon>> createNativeTrayIcon(NativeTrayIconDetails details);

}  // namespace vornika::shell_win32

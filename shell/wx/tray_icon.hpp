#pragma once
// One icon in the desktop's notification area, as the platform draws it. The shell gives it a
// menu and a callback; the icon reports each pointer event and opens the menu on the presses the
// shell asks for.

#include <functional>
#include <memory>

#include "config/rgba_image.hpp"
#include "shell/desktop_shell.hpp"
#include "support/result.hpp"

class wxMenu;

namespace vornika::shell_wx {

// The kind, button and button state of a TrayEvent; the shell fills in the icon's id.
using TrayPointerFn = std::function<void(const TrayEvent&)>;

class NativeTrayIcon {
public:
    virtual ~NativeTrayIcon() = default;  // takes the icon out of the notification area
};

struct NativeTrayIconSpec {
    RgbaImage image;              // scaled to the size the notification area gives
    wxMenu* menu = nullptr;       // not owned; must outlive the icon
    bool menuOnLeftPress = true;  // the menu always opens on a right press
    TrayPointerFn onPointer;
};

Result<std::unique_ptr<NativeTrayIcon>> createNativeTrayIcon(NativeTrayIconSpec details);

}  // namespace vornika::shell_wx

#pragma once
// The seam between the program's logic and the desktop: event loop, windows, tray icons, menus.
// One backend per platform implements it for real (shell/gtk on Linux); tests use a recording
// fake.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/rgba_image.hpp"
#include "support/result.hpp"

namespace vornika {

struct WindowHandle {
    std::uint64_t id = 0;
    friend bool operator==(const WindowHandle&, const WindowHandle&) = default;
};

struct MenuItem {
    std::string id;
    std::string label;
    bool enabled = true;
    std::optional<std::string> accelerator;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Menu {
    std::vector<MenuItem> items;
    friend bool operator==(const Menu&, const Menu&) = default;
};

struct MenuItemEvent {
    std::string id;
};

enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayEvent {
    std::string iconId;
    TrayEventKind kind = TrayEventKind::Click;
    MouseButton button = MouseButton::Left;
    ButtonState buttonState = ButtonState::Down;
};

class DesktopShell;
using MenuHandler = std::function<void(DesktopShell&, const MenuItemEvent&)>;
using TrayHandler = std::function<void(DesktopShell&, const TrayEvent&)>;

struct TrayIconSpec {
    RgbaImage image;
    std::optional<Menu> menu;
    bool menuOnLeftPress = true;
    MenuHandler onMenu;  // every menu event of the application
    TrayHandler onTray;  // pointer events of this icon only
};

class DesktopShell {
public:
    virtual ~DesktopShell() = default;

    virtual std::optional<WindowHandle> getWindow(const std::string& label) = 0;
    virtual Status showWindow(WindowHandle window) = 0;
    virtual Status hideWindow(WindowHandle window) = 0;
    // Logical units: the content area is scaled by the display; a maximised window is restored.
    virtual Status setWindowSize(WindowHandle window, double width, double height) = 0;
    virtual Status focusWindow(WindowHandle window) = 0;
    virtual Status requestExit(int status) = 0;
    virtual Result<MenuItem> createMenuItem(std::string id, std::string label, bool enabled,
                                            std::optional<std::string> accelerator) = 0;
    virtual Result<Menu> createMenu(std::vector<MenuItem> items) = 0;
    // Gives the icon's id, chosen by the shell.
    virtual Result<std::string> createTrayIcon(TrayIconSpec details) = 0;
};

}  // namespace vornika

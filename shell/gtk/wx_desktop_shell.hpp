#pragma once
// DesktopShell on wxWidgets: windows with a web view, tray icons with menus, the event loop's
// exit, and the program's own scheme with the request channel behind it.

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/webview.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/app_context.hpp"
#include "shell/desktop_shell.hpp"
#include "shell/registrations.hpp"
#include "shell/request_channel.hpp"
#include "shell/gtk/tray_icon.hpp"
#include "shell/gtk/web_engine.hpp"

namespace vornika::shell_gtk {

// WindowHandle.id is the wxWindowID of the window's frame (sign-extended), so other code finds
// the frame with wxWindow::FindWindowById(toWindowId(handle)).
inline wxWindowID toWindowId(WindowHandle handle) {
    return static_cast<wxWindowID>(static_cast<std::int64_t>(handle.id));
}
inline WindowHandle toHandle(wxWindowID id) {
    return WindowHandle{static_cast<std::uint64_t>(static_cast<std::int64_t>(id))};
}

class WxDesktopShell final : public DesktopShell {
public:
    // Both must outlive the shell.
    WxDesktopShell(const AppContext& context, Registrations& registrations);
    ~WxDesktopShell() override;
    WxDesktopShell(const WxDesktopShell&) = delete;
    WxDesktopShell& operator=(const WxDesktopShell&) = delete;

    std::optional<WindowHandle> getWindow(const std::string& label) override;
    Status showWindow(WindowHandle window) override;
    Status hideWindow(WindowHandle window) override;
    Status setWindowSize(WindowHandle window, double width, double height) override;
    Status focusWindow(WindowHandle window) override;
    Status requestExit(int status) override;
    Result<MenuItem> createMenuItem(std::string id, std::string label, bool enabled,
                                    std::optional<std::string> accelerator) override;
    Result<Menu> createMenu(std::vector<MenuItem> items) override;
    Result<std::string> createTrayIcon(TrayIconSpec details) override;

    // While the shell is built: the web engine and the tray icon of the configuration's TrayEntry.
    Status start();
    // The loop's first turn: the configured windows, then the setup step. Failures are fatal.
    void ready(const SetupStep& setup);
    bool exitRequested() const { return exitRequested_; }
    int exitStatus() const { return exitStatus_; }
    // After the loop: every tray icon leaves the notification area, every window the screen.
    void shutdown();

private:
    struct Window {
        std::string label;
        wxFrame* frame = nullptr;  // owned by the toolkit
        wxWebView* view = nullptr;
    };
    struct TrayIcon {
        std::string id;
        std::unique_ptr<wxMenu> menu;  // declared first: the icon that shows it goes first
        std::unique_ptr<NativeTrayIcon> icon;
        TrayHandler onTray;
    };

    Status createWindow(const WindowEntry& entry);
    Result<std::string> addTrayIcon(std::string id, TrayIconSpec details);
    std::string nextTrayId();
    std::string trayItemId(const std::string& id) const;
    Window* windowOf(WindowHandle handle);
    void forgetWindow(wxFrame* frame);
    void deliverMenuEvent(const std::string& itemId);
    void deliverTrayEvent(const std::string& iconId, TrayEvent event);
    void handleSchemeRequest(const SchemeRequest& request);
    RequestSource sourceOf(NativeView view, const std::optional<std::string>& origin);

    const AppContext& context_;
    RequestChannel channel_;
    std::vector<Window> windows_;
    std::vector<std::unique_ptr<TrayIcon>> trayIcons_;
    std::vector<MenuHandler> menuHandlers_;
    unsigned trayCount_ = 0;
    bool exitRequested_ = false;
    bool loopEnded_ = false;
    int exitStatus_ = 0;
};

}  // namespace vornika::shell_gtk

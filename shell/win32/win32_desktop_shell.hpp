#pragma once
// DesktopShell on Win32: windows with a web view, tray icons with menus, the event loop's exit,
// and the program's own origin with the request channel behind it.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/app_context.hpp"
#include "shell/desktop_shell.hpp"
#include "shell/registrations.hpp"
#include "shell/request_channel.hpp"
#include "shell/shell_events.hpp"
#include "shell/wake_notices.hpp"
#include "shell/win32/resume_watch.hpp"
#include "shell/win32/shell_window_win32.hpp"
#include "shell/win32/tray_icon.hpp"
#include "shell/win32/web_engine.hpp"

namespace vornika::shell_win32 {

// WindowHandle.id is the window's HWND, so other code (the dialogs' owner) finds the window.
inline HWND toHwnd(WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle.id));
}
inline WindowHandle toHandle(HWND window) {
    return WindowHandle{reinterpret_cast<std::uintptr_t>(window)};
}

class Win32DesktopShell final : public DesktopShell {
public:
    // Both must outlive the shell.
    Win32DesktopShell(const AppContext& context, Registrations& registrations);
    ~Win32DesktopShell() override;
    Win32DesktopShell(const Win32DesktopShell&) = delete;
    Win32DesktopShell& operator=(const Win32DesktopShell&) = delete;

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

    // While the shell is built: the tray icon of the configuration's TrayEntry.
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
        std::unique_ptr<ShellWindow> window;
    };

    Status createWindow(const WindowEntry& entry);
    Result<std::string> addTrayIcon(std::string id, TrayIconSpec details);
    ShellWindow* windowOf(WindowHandle handle);
    void forgetWindow(const ShellWindow* window);
    void handleWebRequest(const WebView& view, std::shared_ptr<WebRequest> request);
    RequestSource sourceOf(const WebView& view, const std::optional<std::string>& origin);

    const AppContext& context_;
    WakeNotices wakeNotices_;                   // before channel_, which keeps a reference to it
    std::unique_ptr<ResumeWatch> resumeWatch_;  // tells wakeNotices_: ends before it
    RequestChannel channel_;
    std::unique_ptr<WebEngine> engine_;  // made with the first window
    std::vector<Window> windows_;
    std::vector<std::unique_ptr<NativeTrayIcon>> trayIcons_;
    ShellEvents events_;
    bool exitRequested_ = false;
    bool loopEnded_ = false;
    int exitStatus_ = 0;
};

}  // namespace vornika::shell_win32

#pragma once
// DesktopShell on GTK 3 and WebKitGTK: windows with a web view, tray icons with menus, the
// event loop and its exit, and the program's own scheme with the request channel behind it.

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/app_context.hpp"
#include "shell/desktop_shell.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/tray_icon.hpp"
#include "shell/gtk/tray_menu.hpp"
#include "shell/gtk/web_engine.hpp"
#include "shell/registrations.hpp"
#include "shell/request_channel.hpp"
#include "shell/shell_events.hpp"
#include "shell/wake_notices.hpp"
#include "shell/web_process_recovery.hpp"

namespace vornika::shell_gtk {

class GtkDesktopShell final : public DesktopShell {
public:
    // Both must outlive the shell.
    GtkDesktopShell(const AppContext& context, Registrations& registrations);
    ~GtkDesktopShell() override;
    GtkDesktopShell(const GtkDesktopShell&) = delete;
    GtkDesktopShell& operator=(const GtkDesktopShell&) = delete;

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
    // Runs the event loop until an exit is requested; at once if one already was.
    void runLoop();
    bool exitRequested() const { return exitRequested_; }
    int exitStatus() const { return exitStatus_; }
    // After the loop: every tray icon leaves the notification area, every window the screen.
    void shutdown();

private:
    struct Window {
        std::string label;
        std::uint64_t id = 0;         // the WindowHandle's id, also tagged on the GtkWindow
        GtkWindow* window = nullptr;  // owned by the toolkit
        NativeView view = nullptr;
        std::string address;  // of the document it shows first, loaded again after a loss
    };
    struct TrayIcon {
        std::string id;
        OwnedWidget menu;  // declared first: the icon that shows it goes first
        std::unique_ptr<NativeTrayIcon> icon;
    };

    Status createWindow(const WindowEntry& entry);
    Result<std::string> addTrayIcon(std::string id, TrayIconSpec details);
    std::string trayItemId(const std::string& id) const;
    Window* windowOf(WindowHandle handle);
    void forgetWindow(GtkWidget* window);
    void reloadAfterLostWebProcess(std::uint64_t id, const std::string& why);
    static void onWindowDestroyed(GtkWidget* window, gpointer shell);
    void handleSchemeRequest(const SchemeRequest& request);
    RequestSource sourceOf(NativeView view, const std::optional<std::string>& origin);

    const AppContext& context_;
    WakeNotices wakeNotices_;  // before channel_, which keeps a reference to it
    RequestChannel channel_;
    GObjectPtr<GdkPixbuf> windowIcon_;
    std::unique_ptr<GMainLoop, void (*)(GMainLoop*)> loop_;
    std::vector<Window> windows_;
    std::vector<std::unique_ptr<TrayIcon>> trayIcons_;
    ShellEvents events_;
    WebProcessRecovery webProcessRecovery_;
    std::uint64_t windowCount_ = 0;
    bool exitRequested_ = false;
    bool loopEnded_ = false;
    int exitStatus_ = 0;
};

}  // namespace vornika::shell_gtk

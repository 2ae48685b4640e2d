// buildShell and run on Win32: a COM apartment for the web view, the process's identity for the
// taskbar, and a plain message loop.

#include <objbase.h>
#include <shobjidl.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "config/app_context.hpp"
#include "shell/shell_application.hpp"
#include "shell/win32/main_thread.hpp"
#include "shell/win32/shown_tray_icons.hpp"
#include "shell/win32/wide_text.hpp"
#include "shell/win32/win32_desktop_shell.hpp"
#include "support/fatal.hpp"

namespace vornika {
namespace {

class Win32ShellApplication final : public ShellApplication {
public:
    Win32ShellApplication(Registrations registrations, const AppContext& context)
        : registrations_(std::move(registrations)), shell_(context, registrations_) {}

    Status start() {
        if (auto started = shell_.start(); !started) return started;
        // The shell exists now, so the services may begin their own work.
        for (auto& service : registrations_.services) service->start();
        return success();
    }

    [[noreturn]] void run() override {
        shell_win32::postToMainThread([this] { shell_.ready(registrations_.setup); });
        MSG message{};
        while (!shell_.exitRequested() && GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        shell_.shutdown();
        std::fflush(nullptr);
        // Tearing down the web view's browser processes and COM at exit gains nothing; the status
        // is what counts.
        std::_Exit(shell_.exitStatus());
    }

private:
    Registrations registrations_;  // before shell_, which keeps a reference to it
    shell_win32::Win32DesktopShell shell_;
};

}  // namespace

// The Windows libraries take no settings from the process environment. A missing or broken DLL
// is the program's own report, never the system's error box: set before anything loads one.
void prepareShellProcess() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

Result<std::unique_ptr<ShellApplication>> buildShell(Registrations registrations,
                                                     const AppContext& context) {
    static bool built = false;
    if (built) return Error{"the desktop shell is already built"};
    built = true;

    // The web view's objects live in the main thread's single-threaded apartment.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return Error{"COM could not be started on the main thread"};
    }
    // The taskbar groups the window with shortcuts, and toasts find their sender, by this name.
    SetCurrentProcessExplicitAppUserModelID(shell_win32::widen(context.config.identifier).c_str());
    if (auto queue = shell_win32::startMainThreadQueue(); !queue) return queue.error();
    // From the first tray icon on, a fatal error takes the icons out before the process ends.
    setFatalCleanup(&shell_win32::removeShownTrayIcons);

    auto application = std::make_unique<Win32ShellApplication>(std::move(registrations), context);
    if (auto started = application->start(); !started) return started.error();
    return std::unique_ptr<ShellApplication>(std::move(application));
}

}  // namespace vornika

// buildShell and run on wxWidgets: the toolkit is started by hand, because the program's own
// main() owns the start-up order.

#include "shell/shell_application.hpp"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "shell/gtk/native_display.hpp"
#include "shell/gtk/wx_desktop_shell.hpp"

namespace vornika {
namespace {

class ToolkitApp final : public wxApp {
public:
    // The program reads no command line; the base class would parse one.
    bool OnInit() override { return true; }
};

// Toolkit assertions are reported, never shown as a dialog that would wait for a click.
void reportAssertion(const wxString& file, int line, const wxString& function,
                     const wxString& condition, const wxString& message) {
    std::fprintf(stderr, "toolkit assertion at %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                 function.utf8_str().data(), condition.utf8_str().data(),
                 message.utf8_str().data());
}

class WxShellApplication final : public ShellApplication {
public:
    WxShellApplication(Registrations registrations, const AppContext& context)
        : registrations_(std::move(registrations)), shell_(context, registrations_) {}

    Status start() {
        if (auto started = shell_.start(); !started) return started;
        // The shell exists now, so the services may begin their own work.
        for (auto& service : registrations_.services) service->start();
        return success();
    }

    [[noreturn]] void run() override {
        wxTheApp->CallAfter([this] { shell_.ready(registrations_.setup); });
        if (!shell_.exitRequested()) wxTheApp->OnRun();
        shell_.shutdown();
        std::fflush(nullptr);
        // Tearing down the toolkit and the web engine at exit gains nothing and can hang on
        // their helper processes; the status is what counts.
        std::_Exit(shell_.exitStatus());
    }

private:
    Registrations registrations_;  // before shell_, which keeps a reference to it
    shell_gtk::WxDesktopShell shell_;
};

}  // namespace

Result<std::unique_ptr<ShellApplication>> buildShell(Registrations registrations,
                                                     const AppContext& context) {
    if (wxTheApp) return Error{"the desktop shell is already built"};
    static int argc = 1;
    static char name[] = "vornika";
    static char* argv[] = {name, nullptr};
    // The toolkit takes ownership of its application object.
    wxApp::SetInstance(new ToolkitApp);
    shell_gtk::prepareNativeDisplay();
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        return Error{"the windowing toolkit could not start (is there a display?)"};
    }
    wxSetAssertHandler(reportAssertion);
    // The toolkit owns its log target; its messages go to the error stream, not to dialogs.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxTheApp->SetExitOnFrameDelete(false);  // the shell decides when the program ends

    auto application = std::make_unique<WxShellApplication>(std::move(registrations), context);
    if (auto started = application->start(); !started) return started.error();
    return std::unique_ptr<ShellApplication>(std::move(application));
}

}  // namespace vornika

// buildShell and run on GTK: the toolkit is started by hand, because the program's own main()
// owns the start-up order.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "shell/gtk/gtk_desktop_shell.hpp"
#include "shell/shell_application.hpp"

namespace vornika {
namespace {

class GtkShellApplication final : public ShellApplication {
public:
    GtkShellApplication(Registrations registrations, const AppContext& context)
        : registrations_(std::move(registrations)), shell_(context, registrations_) {}

    Status start() {
        if (auto started = shell_.start(); !started) return started;
        // The shell exists now, so the services may begin their own work.
        for (auto& service : registrations_.services) service->start();
        return success();
    }

    [[noreturn]] void run() override {
        // The loop's first turn, ahead of the toolkit's own idle work (layout, drawing).
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<GtkShellApplication*>(data);
                self->shell_.ready(self->registrations_.setup);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        shell_.runLoop();
        shell_.shutdown();
        std::fflush(nullptr);
        // Tearing down the toolkit and the web engine at exit gains nothing and can hang on
        // their helper processes; the status is what counts.
        std::_Exit(shell_.exitStatus());
    }

private:
    Registrations registrations_;  // before shell_, which keeps a reference to it
    shell_gtk::GtkDesktopShell shell_;
};

}  // namespace

Result<std::unique_ptr<ShellApplication>> buildShell(Registrations registrations,
                                                     const AppContext& context) {
    static bool built = false;
    if (built) return Error{"the desktop shell is already built"};
    // The toolkit names the windows' class after the program ("Vornika").
    g_set_prgname("vornika");
    if (!gtk_init_check(nullptr, nullptr)) {
        return Error{"the windowing toolkit could not start (is there a display?)"};
    }
    built = true;

    auto application = std::make_unique<GtkShellApplication>(std::move(registrations), context);
    if (auto started = application->start(); !started) return started.error();
    return std::unique_ptr<ShellApplication>(std::move(application));
}

}  // namespace vornika

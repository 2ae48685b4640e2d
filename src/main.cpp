// Vornika's entry point: registers the host's parts, builds the start-up record on its own
// thread, builds the desktop shell and runs its event loop until an exit is requested.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "config/app_context.hpp"
#include "shell/services/desktop_services.hpp"
#include "shell/shell_application.hpp"
#include "src/app/app_builder.hpp"
#include "src/app/configuration_thread.hpp"
#include "src/commands/command_handler.hpp"
#include "src/tray/tray_controller.hpp"
#include "support/fatal.hpp"

namespace {

vornika::CommandHandler commandHandler() {
    return [](std::string_view name, const nlohmann::json& args) {
        return vornika::handleCommand(name, args);
    };
}

}  // namespace

// Arguments and files are not read, and of the environment only where the session bus is (the
// tray icons need it): everything else comes from compiled-in constants.
int main() {
    using namespace vornika;
    reportUncaughtExceptionsAsFatal();
    // Before the configuration thread: the environment is only written while no other thread
    // can read it.
    prepareShellProcess();

    AppBuilder builder;
    builder.registerService(makeDialogService)
        .registerService(makeNotificationService)
        .setup(installTray)
        .commandHandler(commandHandler());

    auto built = buildOnConfigurationThread(buildAppContext);
    if (!built) {
        std::fputs("error: the generated application context failed during its creation\n", stderr);
        std::fflush(stderr);
        std::_Exit(kFatalExitStatus);
    }
    // Lives until the process ends: the shell and every handler read it in place.
    const auto context = std::make_unique<const AppContext>(std::move(built).value());

    auto app = buildShell(std::move(builder).instantiate(*context), *context);
    if (!app) fatal("error while running the application: " + app.error().message);
    app.value()->run();
}

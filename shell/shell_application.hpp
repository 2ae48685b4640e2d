#pragma once
// Building and running the real desktop shell.

#include <memory>

#include "shell/registrations.hpp"
#include "support/result.hpp"

namespace vornika {

struct AppContext;

class ShellApplication {
public:
    virtual ~ShellApplication() = default;
    // Runs the event loop on the calling thread. On its first turn creates the configured windows
    // and runs the setup step; when the loop ends removes the tray icons, hides the windows and
    // ends the process with status 0. Never returns.
    [[noreturn]] virtual void run() = 0;
};

// First thing in main, while the process still has one thread: the settings that the platform's
// libraries read from the process environment. Changing the environment once another thread may
// read it (the toolkit's, the configuration thread) would be a data race.
void prepareShellProcess();

// Makes the event loop and puts the tray icon of the configuration's TrayEntry in place.
// `context` must outlive the application.
Result<std::unique_ptr<ShellApplication>> buildShell(Registrations registrations,
                                                     const AppContext& context);

}  // namespace vornika

// The GTK shell's own requestExit, with the tray icon's platform part replaced: this file's
// createNativeTrayIcon is linked in place of the toolkit's.

#include <gtest/gtest.h>

#include <memory>

#include "shell/gtk/gtk_desktop_shell.hpp"
#include "shell/gtk/tray_icon.hpp"
#include "tests/support/exit_delivery.hpp"

namespace vornika::shell_gtk {

Result<std::unique_ptr<NativeTrayIcon>> createNativeTrayIcon(NativeTrayIconDetails details) {
    testing::capturedTrayIcon = {std::move(details.onPointer), std::move(details.onMenuPick)};
    return std::make_unique<NativeTrayIcon>();
}

namespace {

TEST(GtkDesktopShell, NothingIsDeliveredOnceTheExitIsRequested) {
    testing::expectNothingDeliveredOnceTheExitIsRequested<GtkDesktopShell>();
}

}  // namespace
}  // namespace vornika::shell_gtk

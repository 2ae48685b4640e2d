// The Windows shell's own requestExit, with the tray icon's and the web engine's platform parts
// replaced: this file's createNativeTrayIcon and makeWebEngine are linked in place of the real
// ones.

#include <gtest/gtest.h>

#include <memory>

#include "shell/win32/tray_icon.hpp"
#include "shell/win32/web_engine.hpp"
#include "shell/win32/win32_desktop_shell.hpp"
#include "tests/support/exit_delivery.hpp"

namespace vornika::shell_win32 {

Result<std::unique_ptr<NativeTrayIcon>> createNativeTrayIcon(NativeTrayIconDetails details) {
    testing::capturedTrayIcon = {std::move(details.onPointer), std::move(details.onMenuPick)};
    return std::make_unique<NativeTrayIcon>();
}

Result<std::unique_ptr<WebEngine>> makeWebEngine(EngineSettings) {
    return Error{"no web engine in this test"};
}

namespace {

TEST(Win32DesktopShell, NothingIsDeliveredOnceTheExitIsRequested) {
    testing::expectNothingDeliveredOnceTheExitIsRequested<Win32DesktopShell>();
    // The quit message the exit posted, which the real loop would end on.
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
}  // namespace vornika::shell_win32

#pragma once
// The title bar in the system's light or dark colours, as the user chose for programs.

#include <windows.h>

namespace vornika::shell_win32 {

void followSystemTheme(HWND window);

// Whether a WM_SETTINGCHANGE says the light or dark choice may have changed.
bool isThemeChange(LPARAM settingChangeParam);

}  // namespace vornika::shell_win32

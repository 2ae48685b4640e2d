#pragma once
// The icons this process has in the notification area, so that a fatal error can take them out
// before the process ends: Windows keeps a dead process's icons until the pointer passes over.

#include <windows.h>

namespace vornika::shell_win32 {

void noteTrayIconShown(HWND window, UINT id);
void noteTrayIconGone(HWND window, UINT id);

// NIM_DELETE for every icon still shown; any thread, once the process is ending.
void removeShownTrayIcons() noexcept;

}  // namespace vornika::shell_win32

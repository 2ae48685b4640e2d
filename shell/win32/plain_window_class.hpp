#pragma once
// A window class of nothing but a name and a procedure, for the program's hidden windows.

#include <windows.h>

namespace vornika::shell_win32 {

inline void registerPlainWindowClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

}  // namespace vornika::shell_win32

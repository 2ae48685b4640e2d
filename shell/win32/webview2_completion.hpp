#pragma once
// What a view's controller creation came to, judged in the order that matters: first whether the
// window it was made for is still there, then the result. A closed window is no fault: WebView2
// completes the creation with E_ABORT when the parent window is destroyed (before DestroyWindow
// returns), and a window closed during start-up ends the program as any close does.

#include <windows.h>

namespace vornika::shell_win32 {

enum class ControllerCreation { made, cancelled, failed };

constexpr ControllerCreation judgeControllerCreation(bool windowOpen, HRESULT result) {
    if (!windowOpen || result == E_ABORT) return ControllerCreation::cancelled;
    return FAILED(result) ? ControllerCreation::failed : ControllerCreation::made;
}

}  // namespace vornika::shell_win32

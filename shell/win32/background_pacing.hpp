#pragma once
// How the web view keeps the timer page's pace while the window is hidden.

namespace vornika::shell_win32 {

// Browser arguments the web view's engine starts with.
inline constexpr wchar_t kAdditionalBrowserArguments[] = L"";

// Whether the view stays visible to its engine while the window is hidden.
inline constexpr bool kViewVisibleWhileHidden = false;

}  // namespace vornika::shell_win32

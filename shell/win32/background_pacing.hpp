#pragma once
// How the view keeps the countdown on time while the window is hidden.
//
// Hidden, the view goes into Chromium's background state (the controller's IsVisible false): it
// stops painting, its page reads "hidden" and catches its read-out up when shown again, as on
// Linux. There Chromium holds the page's timers to wake-ups on whole seconds, and after five
// minutes hidden to one wake-up a minute, so a completion would come up to a second, later up to
// a minute, late. --disable-background-timer-throttling lifts both: the page's one-second tick
// fires when it is due. Cost: a hidden Vornika still wakes once a second while a countdown runs
// (the page sets no timer otherwise), as on Linux. The SDK we build with has no setting for the
// timer wake-up intervals, hence a browser argument. Renderer and occluded-window backgrounding
// stay on: they do not move the page's timers.
//
// A view left visible behind a hidden window would go on painting the read-out every second for
// nobody, and its page would never learn that it was hidden and shown again.
namespace vornika::shell_win32 {

inline constexpr wchar_t kAdditionalBrowserArguments[] = L"--disable-background-timer-throttling";
inline constexpr bool kViewVisibleWhileHidden = false;

}  // namespace vornika::shell_win32

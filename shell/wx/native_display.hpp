#pragma once
// What the shell needs from the windowing system beyond the toolkit.

namespace vornika::shell_wx {

// Sends every queued request to the display server, so that windows hidden and icons removed
// right before the process ends really leave the screen.
void flushNativeDisplay();

}  // namespace vornika::shell_wx

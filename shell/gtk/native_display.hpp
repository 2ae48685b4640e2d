#pragma once
// What the shell needs from the windowing system beyond the toolkit.

namespace vornika::shell_gtk {

// Once, before the toolkit opens the display. The program draws everything with the CPU, so the
// display connection starts no OpenGL: a GL driver only loaded to choose the window's colour
// format would cost some 20 MiB of the process.
void prepareNativeDisplay();

// Sends every queued request to the display server, so that windows hidden and icons removed
// right before the process ends really leave the screen.
void flushNativeDisplay();

}  // namespace vornika::shell_gtk

// Every environment setting the program makes for GTK and WebKitGTK, in one place. They are
// written before any thread exists (see prepareShellProcess), never after: setenv racing a
// getenv on one of the toolkit's threads is undefined behaviour. Of its own, the program reads
// only where the session bus is (DBUS_SESSION_BUS_ADDRESS, else XDG_RUNTIME_DIR), so that it never
// lets GIO start a private bus (tray_icon_sni.cpp).

#include <glib.h>

#include "shell/shell_application.hpp"

namespace vornika {

void prepareShellProcess() {
    // The program draws everything with the CPU, so the display connection starts no OpenGL: a
    // GL driver only loaded to choose the window's colour format would cost some 20 MiB.
    g_setenv("GDK_GL", "disable", TRUE);
    // The timer screen is a few boxes and text: drawn without accelerated compositing it needs
    // no GPU layer tree, which saves tens of MiB and part of the start-up. A view reads this
    // when it is made.
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", TRUE);
    // Without compositing the web process hands its frames over in shared memory, and this
    // process draws them with the CPU. Said outright, the engine skips what only GPU buffers
    // need: the check for GPU buffer support and the look-up of the GPU's render device, each
    // of which would start OpenGL here (the GL driver and its compiler) just to ask. The null
    // device stands for "no render device".
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);
    g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null", TRUE);
}

}  // namespace vornika

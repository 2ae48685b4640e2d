#include <gtk/gtk.h>

#include "shell/gtk/native_display.hpp"

namespace vornika::shell_gtk {

void prepareNativeDisplay() { g_setenv("GDK_GL", "disable", TRUE); }

void flushNativeDisplay() {
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
}

}  // namespace vornika::shell_gtk

#include "shell/gtk/window_activation.hpp"

#include <optional>

#include "shell/gtk/activation_token.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace vornika::shell_gtk {

void presentWindow(GtkWindow* window) {
    const std::optional<PanelClick> click = takePanelClick();
    [[maybe_unused]] GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
#ifdef GDK_WINDOWING_WAYLAND
    // GTK activates the window with the display's startup id when it focuses it, and clears it
    // then; without one it asks the compositor for a token of its own, which a click in another
    // program (the panel) has not earned it.
    if (click && click->token && GDK_IS_WAYLAND_DISPLAY(display)) {
        gdk_wayland_display_set_startup_notification_id(display, click->token->c_str());
    }
#endif
#ifdef GDK_WINDOWING_X11
    // GTK would vouch with the time of this program's own last input, older than the click in
    // the panel; a window manager that prevents focus stealing may refuse that. A round trip
    // gives the server's time now.
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    if (click && surface && GDK_IS_X11_DISPLAY(display)) {
        gtk_window_present_with_time(window, gdk_x11_get_server_time(surface));
        return;
    }
#endif
    gtk_window_present(window);
}

}  // namespace vornika::shell_gtk

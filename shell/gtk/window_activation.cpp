#include "shell/gtk/window_activation.hpp"

#include <optional>
#include <string>

#include "shell/gtk/activation_token.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace vornika::shell_gtk {

void presentWindow(GtkWindow* window) {
    const std::optional<std::string> token = takeActivationToken();
#ifdef GDK_WINDOWING_WAYLAND
    // GTK activates the window with the display's startup id when it focuses it, and clears it
    // then; without one it asks the compositor for a token of its own, which a click in another
    // program (the panel) has not earned it.
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (token && GDK_IS_WAYLAND_DISPLAY(display)) {
        gdk_wayland_display_set_startup_notification_id(display, token->c_str());
    }
#endif
    gtk_window_present(window);
}

}  // namespace vornika::shell_gtk

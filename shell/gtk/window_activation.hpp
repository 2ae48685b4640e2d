#pragma once
// Bringing a window to the front with the keyboard focus.

#include <gtk/gtk.h>

namespace vornika::shell_gtk {

// Raises and focuses a shown window; on Wayland with the activation token of the tray click
// being delivered, when the panel handed one over (activation_token.hpp).
void presentWindow(GtkWindow* window);

}  // namespace vornika::shell_gtk

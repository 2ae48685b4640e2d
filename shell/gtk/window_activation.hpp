#pragma once
// Bringing a window to the front with the keyboard focus.

#include <gtk/gtk.h>

namespace vornika::shell_gtk {

// Raises and focuses a shown window; while a panel's click is delivered, vouched for by that
// click (activation_token.hpp).
void presentWindow(GtkWindow* window);

}  // namespace vornika::shell_gtk

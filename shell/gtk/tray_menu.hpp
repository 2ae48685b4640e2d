#pragma once
// The program's menus as GTK menus, for the trays that the toolkit draws.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/desktop_shell.hpp"

namespace vornika::shell_gtk {

struct WidgetDestroy {
    void operator()(GtkWidget* widget) const;
};
// A widget that has no parent to own it: destroyed with the handle.
using OwnedWidget = std::unique_ptr<GtkWidget, WidgetDestroy>;

// A GtkMenu with one item per entry; `onSelect` gets the id of the item the user picks.
OwnedWidget buildMenu(const Menu& menu, std::function<void(const std::string&)> onSelect);

struct Accelerator {
    guint key = 0;
    GdkModifierType modifiers = GdkModifierType(0);
    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// "Ctrl+Q", "Alt+F4", "Shift+Ctrl+Delete": modifiers (Ctrl, Alt, Shift, Super, in any order and
// letter case) joined by "+" to one key, named as on the keyboard; nullopt for anything else.
std::optional<Accelerator> parseAccelerator(std::string_view text);

}  // namespace vornika::shell_gtk

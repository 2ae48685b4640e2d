#include "shell/gtk/tray_menu.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace vornika::shell_gtk {
namespace {

struct MenuChoices {
    std::vector<std::string> ids;  // by item position
    std::function<void(const std::string&)> onSelect;
};

void onActivate(GtkMenuItem* item, gpointer data) {
    const auto& choices = *static_cast<const MenuChoices*>(data);
    const auto index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), "vornika-index"));
    if (index < choices.ids.size()) choices.onSelect(choices.ids[index]);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<GdkModifierType> modifierNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, GdkModifierType>, 6> kModifiers{{
        {"Ctrl", GDK_CONTROL_MASK},
        {"Control", GDK_CONTROL_MASK},
        {"Alt", GDK_MOD1_MASK},
        {"Shift", GDK_SHIFT_MASK},
        {"Super", GDK_SUPER_MASK},
        {"Meta", GDK_META_MASK},
    }};
    for (const auto& [known, mask] : kModifiers) {
        if (equalsIgnoringCase(name, known)) return mask;
    }
    return std::nullopt;
}

// Keys by the short names people write, then by the toolkit's own key names ("F4", "Delete").
guint keyNamed(std::string_view name) {
    if (name.size() == 1 && g_ascii_isgraph(name[0])) {
        return gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<guint32>(name[0])));
    }
    static constexpr std::array<std::pair<std::string_view, guint>, 10> kShortNames{{
        {"Esc", GDK_KEY_Escape},
        {"Enter", GDK_KEY_Return},
        {"Del", GDK_KEY_Delete},
        {"Ins", GDK_KEY_Insert},
        {"PgUp", GDK_KEY_Page_Up},
        {"PgDn", GDK_KEY_Page_Down},
        {"Backspace", GDK_KEY_BackSpace},
        {"Space", GDK_KEY_space},
        {"Plus", GDK_KEY_plus},
        {"Minus", GDK_KEY_minus},
    }};
    for (const auto& [known, key] : kShortNames) {
        if (equalsIgnoringCase(name, known)) return key;
    }
    const std::string text(name);
    const guint key = gdk_keyval_from_name(text.c_str());
    // A modifier key on its own is no accelerator.
    const bool modifierKey = key >= GDK_KEY_Shift_L && key <= GDK_KEY_Hyper_R;
    return key == GDK_KEY_VoidSymbol || modifierKey ? 0 : key;
}

}  // namespace

void WidgetDestroy::operator()(GtkWidget* widget) const {
    gtk_widget_destroy(widget);
    g_object_unref(widget);
}

std::optional<Accelerator> parseAccelerator(std::string_view text) {
    Accelerator accelerator;
    while (true) {
        const auto plus = text.find('+', 1);  // a lone "+" is the key itself
        if (plus == std::string_view::npos) break;
        const auto modifier = modifierNamed(text.substr(0, plus));
        if (!modifier) return std::nullopt;
        accelerator.modifiers = GdkModifierType(accelerator.modifiers | *modifier);
        text.remove_prefix(plus + 1);
    }
    if (text.empty() || modifierNamed(text)) return std::nullopt;
    accelerator.key = keyNamed(text);
    if (accelerator.key == 0) return std::nullopt;
    return accelerator;
}

OwnedWidget buildMenu(const Menu& menu, std::function<void(const std::string&)> onSelect) {
    GtkWidget* built = gtk_menu_new();
    g_object_ref_sink(built);  // no parent owns a pop-up menu; the handle does
    auto* choices = new MenuChoices{{}, std::move(onSelect)};
    g_object_set_data_full(G_OBJECT(built), "vornika-menu-choices", choices,
                           [](gpointer data) { delete static_cast<MenuChoices*>(data); });
    for (const MenuItem& item : menu.items) {
        // A plain label: "_" and "&" are shown as they are, never taken as mnemonics.
        GtkWidget* row = gtk_menu_item_new_with_label(item.label.c_str());
        gtk_widget_set_sensitive(row, item.enabled);
        if (item.accelerator) {
            if (const auto accelerator = parseAccelerator(*item.accelerator)) {
                gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(row))),
                                          accelerator->key, accelerator->modifiers);
            }
        }
        g_object_set_data(G_OBJECT(row), "vornika-index", GSIZE_TO_POINTER(choices->ids.size()));
        choices->ids.push_back(item.id);
        g_signal_connect(row, "activate", G_CALLBACK(onActivate), choices);
        gtk_menu_shell_append(GTK_MENU_SHELL(built), row);
        gtk_widget_show(row);
    }
    return OwnedWidget(built);
}

}  // namespace vornika::shell_gtk

#pragma once
// How a WindowHandle finds its GTK window: the shell tags each of its windows with the handle's
// id, and code outside the shell (the dialogs) looks the id up among the open windows, so a
// handle of a window that is gone finds nothing.

#include <gtk/gtk.h>

#include <cstdint>

namespace vornika::shell_gtk {

inline constexpr char kWindowIdKey[] = "vornika-window-id";

inline void tagWindow(GtkWindow* window, std::uint64_t id) {
    g_object_set_data(G_OBJECT(window), kWindowIdKey, GSIZE_TO_POINTER(static_cast<gsize>(id)));
}

// The open top-level window with this id, or null. Ids start at 1.
inline GtkWindow* findTaggedWindow(std::uint64_t id) {
    if (id == 0) return nullptr;  // untagged windows read as 0
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* entry = windows; entry && !found; entry = entry->next) {
        auto* window = GTK_WINDOW(entry->data);
        if (GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(window), kWindowIdKey)) == id)
            found = window;
    }
    g_list_free(windows);
    return found;
}

}  // namespace vornika::shell_gtk

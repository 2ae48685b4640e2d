#include "shell/gtk/shell_window.hpp"

#include <cmath>

namespace vornika::shell_gtk {
namespace {

int logical(double units) { return static_cast<int>(std::lround(units)); }

// What the window manager offers beyond what GtkWindow has calls for: applied once the window
// has its GdkWindow.
void limitFunctions(GtkWidget* widget, gpointer data) {
    const auto& entry = *static_cast<const WindowEntry*>(data);
    int functions =
        GDK_FUNC_MOVE | GDK_FUNC_RESIZE | GDK_FUNC_MINIMIZE | GDK_FUNC_MAXIMIZE | GDK_FUNC_CLOSE;
    if (!entry.resizable) functions &= ~GDK_FUNC_RESIZE;
    if (!entry.maximizable) functions &= ~GDK_FUNC_MAXIMIZE;
    if (!entry.minimizable) functions &= ~GDK_FUNC_MINIMIZE;
    if (!entry.closable) functions &= ~GDK_FUNC_CLOSE;
    gdk_window_set_functions(gtk_widget_get_window(widget), GdkWMFunction(functions));
}

void applyFrameStyle(GtkWindow* window, const WindowEntry& entry) {
    gtk_window_set_resizable(window, entry.resizable);
    gtk_window_set_deletable(window, entry.closable);
    gtk_window_set_decorated(window, entry.decorations);
    gtk_window_set_keep_above(window, entry.alwaysOnTop);
    gtk_window_set_skip_taskbar_hint(window, entry.skipTaskbar);
    if (!entry.maximizable || !entry.minimizable) {
        // The entry is part of the configuration, which lives as long as the program.
        g_signal_connect(window, "realize", G_CALLBACK(limitFunctions),
                         const_cast<WindowEntry*>(&entry));
    }
}

void setSizeLimits(GtkWindow* window, const WindowEntry& entry) {
    GdkGeometry geometry{};
    int hints = 0;
    if (entry.minWidth && entry.minHeight) {
        geometry.min_width = logical(*entry.minWidth);
        geometry.min_height = logical(*entry.minHeight);
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (entry.maxWidth && entry.maxHeight) {
        geometry.max_width = logical(*entry.maxWidth);
        geometry.max_height = logical(*entry.maxHeight);
        hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, GdkWindowHints(hints));
}

}  // namespace

void setContentSize(GtkWindow* window, double width, double height) {
    // GTK sizes are logical units already: the display's scale applies when drawing. The window
    // holds only the view, so its size is the content's.
    gtk_window_resize(window, logical(width), logical(height));
}

ShellWindow createShellWindow(const WindowEntry& entry, GdkPixbuf* icon,
                              const ViewSettings& settings, const std::string& address) {
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, entry.title.c_str());
    if (icon) gtk_window_set_icon(window, icon);
    applyFrameStyle(window, entry);

    // Configured before its first load, which starts only once the window is set up.
    NativeView view = createWebView();
    configureWebView(view, settings);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    setContentSize(window, entry.width, entry.height);
    setSizeLimits(window, entry);
    if (entry.x && entry.y) gtk_window_move(window, logical(*entry.x), logical(*entry.y));
    if (entry.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (entry.maximized) gtk_window_maximize(window);
    if (entry.fullscreen) gtk_window_fullscreen(window);

    loadAddress(view, address);
    gtk_widget_show(GTK_WIDGET(view));
    if (entry.visible) {
        if (entry.focus) {
            gtk_widget_grab_focus(GTK_WIDGET(view));
            gtk_window_present(window);
        } else {
            gtk_window_set_focus_on_map(window, FALSE);
            gtk_widget_show(GTK_WIDGET(window));
        }
    }
    return ShellWindow{window, view};
}

}  // namespace vornika::shell_gtk

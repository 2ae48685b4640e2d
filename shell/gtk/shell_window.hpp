#pragma once
// A top-level window showing one web view, made from a window entry of the configuration.

#include <gtk/gtk.h>

#include <string>

#include "config/app_config.hpp"
#include "shell/gtk/web_engine.hpp"
#include "support/result.hpp"

namespace vornika::shell_gtk {

// Both are owned by the toolkit: the window by its list of top-level windows, the view by the
// window. They live until the window is destroyed (the user closes it).
struct ShellWindow {
    GtkWindow* window = nullptr;
    NativeView view = nullptr;
};

// `icon` may be null.
ShellWindow createShellWindow(const WindowEntry& entry, GdkPixbuf* icon,
                              const ViewSettings& settings, const std::string& address);

// The window's content area at `width` x `height` logical units; the display's scale applies.
void setContentSize(GtkWindow* window, double width, double height);

}  // namespace vornika::shell_gtk

#pragma once
// Owning handles for the GLib and GTK objects the shell keeps.

#include <glib-object.h>

#include <memory>

namespace vornika::shell_gtk {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Holds one reference; the object may live on while others hold theirs.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace vornika::shell_gtk

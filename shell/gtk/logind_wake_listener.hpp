#pragma once
// Resumes as logind tells them: PrepareForSleep(false) from org.freedesktop.login1 on the system
// bus, passed to the shell's WakeNotices. Without a system bus or logind the notices hear that
// there is no source, and nothing is printed: the page's clocks still serve.

#include <gio/gio.h>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/wake_notices.hpp"

namespace vornika::shell_gtk {

class LogindWakeListener {
public:
    // `notices` must outlive the listener.
    explicit LogindWakeListener(WakeNotices& notices);
    ~LogindWakeListener();
    LogindWakeListener(const LogindWakeListener&) = delete;
    LogindWakeListener& operator=(const LogindWakeListener&) = delete;

    // On the main thread: connects to the system bus without waiting for it; what it finds reaches
    // the notices on a later turn of the main loop.
    void start();

private:
    static void onBus(GObject* source, GAsyncResult* result, gpointer self);
    static void onSignal(GDBusConnection*, const gchar* sender, const gchar* path,
                         const gchar* interface, const gchar* signal, GVariant* parameters,
                         gpointer self);
    static void onOwner(GDBusConnection*, const gchar* name, const gchar* owner, gpointer self);
    static void onNoOwner(GDBusConnection*, const gchar* name, gpointer self);
    void listenOn(GDBusConnection* bus);

    WakeNotices& notices_;
    GObjectPtr<GCancellable> cancel_;
    GObjectPtr<GDBusConnection> bus_;
    guint subscription_ = 0;
    guint watch_ = 0;
    bool heardOfOwner_ = false;
};

}  // namespace vornika::shell_gtk

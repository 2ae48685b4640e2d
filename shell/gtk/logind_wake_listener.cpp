#include "shell/gtk/logind_wake_listener.hpp"

#include <utility>

namespace vornika::shell_gtk {
namespace {

constexpr char kLogindName[] = "org.freedesktop.login1";
constexpr char kLogindPath[] = "/org/freedesktop/login1";
constexpr char kManagerInterface[] = "org.freedesktop.login1.Manager";
constexpr char kPrepareForSleep[] = "PrepareForSleep";

}  // namespace

LogindWakeListener::LogindWakeListener(WakeNotices& notices)
    : notices_(notices), cancel_(g_cancellable_new()) {}

LogindWakeListener::~LogindWakeListener() {
    // A connection still being made calls back with "cancelled" and touches nothing of ours.
    g_cancellable_cancel(cancel_.get());
    if (watch_) g_bus_unwatch_name(watch_);
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void LogindWakeListener::start() { g_bus_get(G_BUS_TYPE_SYSTEM, cancel_.get(), onBus, this); }

void LogindWakeListener::onBus(GObject*, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (!bus) {
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
        if (!cancelled) static_cast<LogindWakeListener*>(self)->notices_.sourceMissing();
        return;
    }
    static_cast<LogindWakeListener*>(self)->listenOn(bus);
}

void LogindWakeListener::listenOn(GDBusConnection* bus) {
    bus_.reset(bus);
    // The shared system bus connection ends the process when the bus goes away; a timer must
    // outlive its bus.
    g_dbus_connection_set_exit_on_close(bus_.get(), FALSE);
    // Subscribed by the well-known name, GDBus takes the signal only from the name's owner of the
    // moment (a new one after logind restarts), also when another peer sends it to us alone.
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_.get(), kLogindName, kManagerInterface, kPrepareForSleep, kLogindPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onSignal, this, nullptr);
    // Only to learn whether there is a logind at all.
    watch_ = g_bus_watch_name_on_connection(bus_.get(), kLogindName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            onOwner, onNoOwner, this, nullptr);
}

void LogindWakeListener::onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                  const gchar*, GVariant* parameters, gpointer data) {
    auto& self = *static_cast<LogindWakeListener*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean goingToSleep = TRUE;
    g_variant_get(parameters, "(b)", &goingToSleep);
    if (!goingToSleep) self.notices_.machineWoke();
}

void LogindWakeListener::onOwner(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto& self = *static_cast<LogindWakeListener*>(data);
    self.heardOfOwner_ = true;
    self.notices_.sourceReady();
}

void LogindWakeListener::onNoOwner(GDBusConnection*, const gchar*, gpointer data) {
    auto& self = *static_cast<LogindWakeListener*>(data);
    // Only a bus that never had logind has no source. While logind restarts its name has no
    // owner for a moment; the page must not stop asking for that.
    if (!std::exchange(self.heardOfOwner_, true)) self.notices_.sourceMissing();
}

}  // namespace vornika::shell_gtk

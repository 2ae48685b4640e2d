// Notification-area icons as StatusNotifierItems on the session bus, for the panels of today's
// desktops (X11 and Wayland alike). Each icon is an org.kde.StatusNotifierItem object under a
// bus name of its own, registered with the panel's StatusNotifierWatcher whenever one appears;
// its menu is served as com.canonical.dbusmenu, and the panel draws both.

#include <gio/gio.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/gtk/activation_token.hpp"
#include "shell/gtk/tray_backends.hpp"
#include "shell/gtk/tray_sni_protocol.hpp"

namespace vornika::shell_gtk {
namespace {

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";
constexpr int kProbeTimeoutMs = 2000;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Object = std::unique_ptr<T, ObjectUnref>;
using Connection = Object<GDBusConnection>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

GDBusInterfaceInfo* itemInterface(bool withMenu) {
    const auto parse = [](bool menu) {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(sni::itemInterfaceXml(menu), nullptr);
        return node->interfaces[0];  // the node lives as long as the program
    };
    static GDBusInterfaceInfo* const with = parse(true);
    static GDBusInterfaceInfo* const without = parse(false);
    return withMenu ? with : without;
}

// libdbusmenu serves every menu on the process's shared session connection, so only an icon
// on that connection can have one; icons without a menu each get a connection of their own,
// so that each has the standard object path under its own name.
std::atomic<bool> sharedConnectionTaken{false};

Result<Connection> connectionFor(bool withMenu) {
    GError* raw = nullptr;
    if (withMenu) {
        if (sharedConnectionTaken.exchange(true)) {
            return Error{"only one tray icon with a menu can be on the session bus"};
        }
        GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
        if (!shared) {
            sharedConnectionTaken = false;
            return Error{std::string("session bus: ") + ErrorPtr(raw)->message};
        }
        return Connection(shared);
    }
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
    if (!address) return Error{std::string("session bus: ") + ErrorPtr(raw)->message};
    GDBusConnection* own = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw);
    g_free(address);
    if (!own) return Error{std::string("session bus: ") + ErrorPtr(raw)->message};
    return Connection(own);
}

class StatusNotifierItem final : public NativeTrayIcon {
public:
    StatusNotifierItem(NativeTrayIconDetails details, Connection connection, bool shared)
        : details_(std::move(details)), connection_(std::move(connection)), shared_(shared) {
        static std::atomic<unsigned> count{0};
        busName_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                   std::to_string(++count);
        facts_ = sni::ItemFacts{
            details_.itemId, sni::iconPixmaps(details_.image),
            details_.menuItems ? std::optional<std::string>(kMenuPath) : std::nullopt,
            details_.menuOnLeftPress};
    }

    ~StatusNotifierItem() override {
        g_cancellable_cancel(cancellable_.get());
        if (watchId_) g_bus_unwatch_name(watchId_);
        if (ownerId_) g_bus_unown_name(ownerId_);  // releases the name before it returns
        if (objectId_) g_dbus_connection_unregister_object(connection_.get(), objectId_);
        for (auto& entry : menuEntries_)
            g_signal_handlers_disconnect_by_data(entry->item, entry.get());
        if (menuRoot_) g_signal_handlers_disconnect_by_data(menuRoot_.get(), this);
        menuServer_.reset();  // takes the menu off the bus
        if (shared_) {
            g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
            sharedConnectionTaken = false;
        } else {
            g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
        }
    }

    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    Status start() {
        static const GDBusInterfaceVTable vtable{onMethodCall, onGetProperty, nullptr, {}};
        GError* raw = nullptr;
        objectId_ = g_dbus_connection_register_object(connection_.get(), kItemPath,
                                                      itemInterface(facts_.menuPath.has_value()),
                                                      &vtable, this, nullptr, &raw);
        if (!objectId_)
            return Error{std::string("tray icon on the bus: ") + ErrorPtr(raw)->message};
        if (details_.menuItems) serveMenu(*details_.menuItems);
        ownerId_ = g_bus_own_name_on_connection(connection_.get(), busName_.c_str(),
                                                G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, onNameAcquired,
                                                onNameLost, this, nullptr);
        watchId_ = g_bus_watch_name_on_connection(connection_.get(), kWatcherName,
                                                  G_BUS_NAME_WATCHER_FLAGS_NONE, onWatcherAppeared,
                                                  onWatcherVanished, this, nullptr);
        return success();
    }

private:
    struct MenuEntry {
        StatusNotifierItem* owner;
        DbusmenuMenuitem* item;  // owned by the menu's root
        std::string id;
    };

    void serveMenu(const Menu& menu) {
        menuRoot_.reset(dbusmenu_menuitem_new_with_id(0));
        for (const MenuItem& item : menu.items) {
            DbusmenuMenuitem* child = dbusmenu_menuitem_new();
            dbusmenu_menuitem_property_set(child, DBUSMENU_MENUITEM_PROP_LABEL,
                                           sni::menuLabel(item.label).c_str());
            dbusmenu_menuitem_property_set_bool(child, DBUSMENU_MENUITEM_PROP_ENABLED,
                                                item.enabled);
            dbusmenu_menuitem_child_append(menuRoot_.get(), child);
            g_object_unref(child);
            auto& entry = menuEntries_.emplace_back(
                std::make_unique<MenuEntry>(MenuEntry{this, child, item.id}));
            g_signal_connect(child, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                             G_CALLBACK(onItemActivated), entry.get());
        }
        g_signal_connect(menuRoot_.get(), DBUSMENU_MENUITEM_SIGNAL_ABOUT_TO_SHOW,
                         G_CALLBACK(onAboutToShow), this);
        g_signal_connect(menuRoot_.get(), DBUSMENU_MENUITEM_SIGNAL_EVENT, G_CALLBACK(onMenuEvent),
                         this);
        menuServer_.reset(dbusmenu_server_new(kMenuPath));
        dbusmenu_server_set_root(menuServer_.get(), menuRoot_.get());
    }

    // A token belongs to the panel's next call, a click or not, and leaves with it.
    ActivationScope claimToken() { return ActivationScope(std::exchange(activationToken_, {})); }

    void deliver(const std::vector<TrayEvent>& events) {
        for (const TrayEvent& event : events) {
            if (details_.onPointer) details_.onPointer(event);
        }
    }

    void registerWithWatcher() {
        if (!nameOwned_ || !watcherPresent_) return;
        g_dbus_connection_call(connection_.get(), kWatcherName, kWatcherPath, kWatcherName,
                               "RegisterStatusNotifierItem", g_variant_new("(s)", busName_.c_str()),
                               nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_.get(),
                               onRegistered, nullptr);
    }

    // A watcher that refuses the item leaves it off the panel; there is nothing more to do.
    static void onRegistered(GObject* source, GAsyncResult* result, gpointer) {
        GError* raw = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
        if (reply) g_variant_unref(reply);
        if (raw) g_error_free(raw);
    }

    static void onNameAcquired(GDBusConnection*, const gchar*, gpointer data) {
        auto* self = static_cast<StatusNotifierItem*>(data);
        self->nameOwned_ = true;
        self->registerWithWatcher();
    }

    static void onNameLost(GDBusConnection*, const gchar*, gpointer data) {
        static_cast<StatusNotifierItem*>(data)->nameOwned_ = false;
    }

    // A panel (re)starting brings a watcher with it: the item registers again each time.
    static void onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        auto* self = static_cast<StatusNotifierItem*>(data);
        self->watcherPresent_ = true;
        self->registerWithWatcher();
    }

    static void onWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
        static_cast<StatusNotifierItem*>(data)->watcherPresent_ = false;
    }

    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<StatusNotifierItem*>(data);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (auto token = sni::activationToken(method, parameters)) {
            self->activationToken_ = std::move(token);
            return;
        }
        const ActivationScope scope = self->claimToken();
        self->deliver(sni::eventsForItemCall(method, parameters));
    }

    static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* name, GError** error, gpointer data) {
        GVariant* value = sni::itemProperty(static_cast<StatusNotifierItem*>(data)->facts_, name);
        if (!value) {
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
        }
        return value;
    }

    static gboolean onAboutToShow(DbusmenuMenuitem*, gpointer data) {
        auto* self = static_cast<StatusNotifierItem*>(data);
        const ActivationScope scope = self->claimToken();
        if (self->openings_.aboutToShow()) self->deliver(sni::menuOpeningEvents());
        return FALSE;  // the menu never changes, so the host need not fetch it again
    }

    static gboolean onMenuEvent(DbusmenuMenuitem*, const gchar* name, GVariant*, guint,
                                gpointer data) {
        auto* self = static_cast<StatusNotifierItem*>(data);
        const ActivationScope scope = self->claimToken();
        if (name && self->openings_.event(name)) self->deliver(sni::menuOpeningEvents());
        return FALSE;  // the library still handles the event itself
    }

    static void onItemActivated(DbusmenuMenuitem*, guint, gpointer data) {
        auto* entry = static_cast<MenuEntry*>(data);
        const ActivationScope scope = entry->owner->claimToken();
        if (entry->owner->details_.onMenuPick) entry->owner->details_.onMenuPick(entry->id);
    }

    NativeTrayIconDetails details_;
    sni::ItemFacts facts_;
    Connection connection_;
    bool shared_;
    std::string busName_;
    Object<GCancellable> cancellable_{g_cancellable_new()};
    guint objectId_ = 0;
    guint ownerId_ = 0;
    guint watchId_ = 0;
    bool nameOwned_ = false;
    bool watcherPresent_ = false;
    Object<DbusmenuMenuitem> menuRoot_;
    Object<DbusmenuServer> menuServer_;  // after the root: the server goes first
    std::vector<std::unique_ptr<MenuEntry>> menuEntries_;
    sni::MenuOpenings openings_;
    std::optional<std::string> activationToken_;  // from the panel, for its next call
};

}  // namespace

Result<std::unique_ptr<NativeTrayIcon>> createStatusNotifierItem(NativeTrayIconDetails details) {
    const bool withMenu = details.menuItems.has_value();
    auto connection = connectionFor(withMenu);
    if (!connection) return connection.error();
    auto item =
        std::make_unique<StatusNotifierItem>(std::move(details), std::move(*connection), withMenu);
    if (auto started = item->start(); !started) return started.error();
    return std::unique_ptr<NativeTrayIcon>(std::move(item));
}

SessionBusState probeSessionBus() {
    // Without an address GIO would start a bus of its own for this process (autolaunch), which
    // no panel would ever watch.
    const gchar* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
        const bool present = g_file_test(socket, G_FILE_TEST_EXISTS);
        g_free(socket);
        if (!present) return {};
    }
    GError* raw = nullptr;
    const Connection bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    if (!bus) {
        g_error_free(raw);
        return {};
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, nullptr, &raw);
    if (!reply) {
        g_error_free(raw);
        return {true, false};
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return {true, owned != FALSE};
}

}  // namespace vornika::shell_gtk

#include "shell/gtk/libnotify_notifier.hpp"

#include <libnotify/notify.h>

#include <utility>

namespace vornika {

// The server's signals (a notification closed) are delivered to the main context that was the
// calling thread's default when libnotify made its bus proxy. A context of our own keeps them on
// the worker that calls show(), away from the toolkit's main loop, and is drained after each call.
struct LibnotifyNotifier::Glib {
    GMainContext* context = g_main_context_new();
    // libnotify warns on standard error whenever no server answers; that is an ordinary state of
    // a desktop here, and the program has no console to report it on.
    guint quietLog = g_log_set_handler(
        "libnotify", G_LOG_LEVEL_WARNING,
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);

    ~Glib() {
        if (notify_is_initted()) notify_uninit();
        drain();  // the bus frees signal subscriptions through an idle call in this context
        g_main_context_unref(context);
        g_log_remove_handler("libnotify", quietLog);
    }

    void drain() const {
        while (g_main_context_iteration(context, FALSE)) {
        }
    }
};

namespace {

struct ContextScope {
    GMainContext* context;
    explicit ContextScope(GMainContext* c) : context(c) { g_main_context_push_thread_default(c); }
    ~ContextScope() { g_main_context_pop_thread_default(context); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
};

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};

std::optional<bool> serverTakesBodyMarkup() {
    GList* caps = notify_get_server_caps();
    if (caps == nullptr) return std::nullopt;  // no server answered; ask again next time
    bool markup = false;
    for (GList* cap = caps; cap != nullptr; cap = cap->next) {
        if (g_strcmp0(static_cast<const char*>(cap->data), "body-markup") == 0) markup = true;
    }
    g_list_free_full(caps, g_free);
    return markup;
}

}  // namespace

LibnotifyNotifier::LibnotifyNotifier(std::string appName, std::string desktopEntry)
    : appName_(std::move(appName)),
      desktopEntry_(std::move(desktopEntry)),
      glib_(std::make_unique<Glib>()) {}

LibnotifyNotifier::~LibnotifyNotifier() = default;

// Connecting to the bus and asking the server about itself took some 30 ms on the first
// notification, which then came that late after the end of a countdown.
void LibnotifyNotifier::prepare() {
    ContextScope scope(glib_->context);
    if (!notify_is_initted() && !notify_init(appName_.c_str())) return;
    if (!bodyMarkup_) bodyMarkup_ = serverTakesBodyMarkup();
    glib_->drain();
}

void LibnotifyNotifier::show(const Notification& notification) {
    ContextScope scope(glib_->context);
    if (!notify_is_initted() && !notify_init(appName_.c_str())) return;

    if (!bodyMarkup_) bodyMarkup_ = serverTakesBodyMarkup();
    // A server that reads markup in the body would swallow "<" and "&"; the page sent plain text.
    std::string body = notification.body.value_or("");
    if (notification.body && bodyMarkup_.value_or(false)) {
        gchar* escaped = g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size()));
        body = escaped;
        g_free(escaped);
    }

    std::unique_ptr<NotifyNotification, GObjectDeleter> shown(notify_notification_new(
        notification.summary.c_str(), notification.body ? body.c_str() : nullptr, nullptr));
    notify_notification_set_app_name(shown.get(), appName_.c_str());
    notify_notification_set_hint(shown.get(), "desktop-entry",
                                 g_variant_new_string(desktopEntry_.c_str()));
    notify_notification_set_hint(shown.get(), "suppress-sound", g_variant_new_boolean(TRUE));
    notify_notification_set_timeout(shown.get(), NOTIFY_EXPIRES_DEFAULT);

    GError* error = nullptr;
    // Whether the server showed it concerns nobody: the request was answered long ago.
    if (!notify_notification_show(shown.get(), &error)) g_clear_error(&error);
    shown.reset();
    glib_->drain();
}

}  // namespace vornika

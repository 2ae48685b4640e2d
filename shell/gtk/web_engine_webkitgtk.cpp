// The web engine on WebKitGTK: the program's own scheme, the view's settings and its navigation
// rules. Every WebKitGTK call of the shell lives in this file.

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>
#include <utility>

#include "documents/origin_address.hpp"
#include "shell/gtk/stream_reading.hpp"
#include "shell/gtk/web_engine.hpp"
#include "shell/web_process_recovery.hpp"

namespace vornika::shell_gtk {
namespace {

WebKitURISchemeRequest* native(void* request) {
    return static_cast<WebKitURISchemeRequest*>(request);
}

// Copies share one WebKitURISchemeRequest; this mark keeps a second answer from reaching it.
constexpr char kAnsweredKey[] = "vornika-answered";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
    (*static_cast<SchemeHandler*>(data))(SchemeRequest(request));
}

void deleteSchemeHandler(gpointer data) { delete static_cast<SchemeHandler*>(data); }

struct ViewRules {
    std::string origin;
};

void deleteViewRules(gpointer data) { delete static_cast<ViewRules*>(data); }

// The view shows the program's own documents and nothing else: no other origin, no new windows,
// no downloads. A file dropped on it or a stray link can never replace the timer screen.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    const auto& rules = *static_cast<const ViewRules*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(
                    WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri =
                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (uri && isUnderOrigin(uri, rules.origin)) return FALSE;
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            if (webkit_response_policy_decision_is_mime_type_supported(
                    WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
                return FALSE;
            }
            webkit_policy_decision_ignore(decision);
            return TRUE;
    }
    return FALSE;
}

// A page stuck in a script that never returns keeps its process alive and the screen frozen; the
// engine says so through is-web-process-responsive. Unresponsive for kUnresponsiveLimit on end,
// the process is ended, and its loss goes the way of any other. The wait is the machine's awake
// time on purpose: a page cannot answer while the machine sleeps.
struct HangWatch {
    WebKitWebView* view = nullptr;  // the watch lives as long as its view
    guint timer = 0;
    bool endedForHang = false;
};

constexpr char kHangWatchKey[] = "vornika-hang-watch";

void deleteHangWatch(gpointer data) {
    auto* watch = static_cast<HangWatch*>(data);
    if (watch->timer) g_source_remove(watch->timer);
    delete watch;
}

gboolean onHangTimeout(gpointer data) {
    auto& watch = *static_cast<HangWatch*>(data);
    watch.timer = 0;
    if (!webkit_web_view_get_is_web_process_responsive(watch.view)) {
        watch.endedForHang = true;
        webkit_web_view_terminate_web_process(watch.view);
    }
    return G_SOURCE_REMOVE;
}

void onResponsivenessChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto& watch = *static_cast<HangWatch*>(data);
    if (webkit_web_view_get_is_web_process_responsive(view)) {
        if (watch.timer) g_source_remove(std::exchange(watch.timer, 0));
    } else if (!watch.timer) {
        watch.timer = g_timeout_add_seconds(static_cast<guint>(kUnresponsiveLimit.count()),
                                            onHangTimeout, &watch);
    }
}

std::string terminationReason(WebKitWebView* view, WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "it crashed or was killed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "it ran out of memory";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            break;
    }
    auto* watch = static_cast<HangWatch*>(g_object_get_data(G_OBJECT(view), kHangWatchKey));
    if (watch && std::exchange(watch->endedForHang, false)) {
        return "its page did not respond for " + std::to_string(kUnresponsiveLimit.count()) +
               " s and was ended";
    }
    return "it was ended";
}

void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
    (*static_cast<WebProcessLostFn*>(data))(terminationReason(view, reason));
}

void deleteWebProcessLost(gpointer data, GClosure*) { delete static_cast<WebProcessLostFn*>(data); }

// Zoom stays at 1: the keys and the wheel that would change it never reach the view.
gboolean onZoomKey(GtkWidget*, GdkEventKey* event, gpointer) {
    if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
    switch (event->keyval) {
        case GDK_KEY_plus:
        case GDK_KEY_equal:
        case GDK_KEY_minus:
        case GDK_KEY_underscore:
        case GDK_KEY_0:
        case GDK_KEY_KP_Add:
        case GDK_KEY_KP_Subtract:
        case GDK_KEY_KP_0:
            return TRUE;
        default:
            return FALSE;
    }
}

gboolean onZoomWheel(GtkWidget*, GdkEventScroll* event, gpointer) {
    return (event->state & GDK_CONTROL_MASK) ? TRUE : FALSE;
}

// A hidden window's countdown must keep its pace: its once-a-second timer is cheap.
void keepTimersRunningWhenHidden([[maybe_unused]] WebKitSettings* settings) {
#if WEBKIT_CHECK_VERSION(2, 42, 0)
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (std::strcmp(webkit_feature_get_identifier(feature), "HiddenPageDOMTimerThrottling") ==
            0) {
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
    webkit_feature_list_unref(features);
#endif
}

}  // namespace

SchemeRequest::SchemeRequest(void* engineRequest) : request_(engineRequest) {
    if (request_) g_object_ref(native(request_));
}

SchemeRequest::SchemeRequest(const SchemeRequest& other) : request_(other.request_) {
    if (request_) g_object_ref(native(request_));
}

SchemeRequest::SchemeRequest(SchemeRequest&& other) noexcept
    : request_(std::exchange(other.request_, nullptr)) {}

SchemeRequest& SchemeRequest::operator=(SchemeRequest other) noexcept {
    std::swap(request_, other.request_);
    return *this;
}

SchemeRequest::~SchemeRequest() {
    if (request_) g_object_unref(native(request_));
}

std::string SchemeRequest::uri() const {
    const char* uri = request_ ? webkit_uri_scheme_request_get_uri(native(request_)) : nullptr;
    return uri ? uri : "";
}

std::string SchemeRequest::method() const {
    const char* method =
        request_ ? webkit_uri_scheme_request_get_http_method(native(request_)) : nullptr;
    return method ? method : "GET";
}

std::optional<std::string> SchemeRequest::header(std::string_view name) const {
    if (!request_) return std::nullopt;
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(native(request_));
    if (!headers) return std::nullopt;
    const char* value = soup_message_headers_get_one(headers, std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

NativeView SchemeRequest::view() const {
    return request_ ? webkit_uri_scheme_request_get_web_view(native(request_)) : nullptr;
}

void SchemeRequest::readBody(std::size_t limit, std::function<void(std::string)> done) const {
    GInputStream* stream =
        request_ ? webkit_uri_scheme_request_get_http_body(native(request_)) : nullptr;
    if (!stream) return done({});
    // The request stays alive while its body is read.
    readAtMost(stream, limit, [keepAlive = *this, done = std::move(done)](std::string body) {
        done(std::move(body));
    });
    g_object_unref(stream);
}

void SchemeRequest::respond(const WebResponse& response) const {
    if (!request_ || g_object_get_data(G_OBJECT(request_), kAnsweredKey)) return;
    g_object_set_data(G_OBJECT(request_), kAnsweredKey, GINT_TO_POINTER(1));

    GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* answer =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
    webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        // The engine takes the document's type from here, not from the header list.
        if (equalsIgnoringCase(name, "Content-Type")) {
            const std::string mime = value.substr(0, value.find(';'));
            webkit_uri_scheme_response_set_content_type(answer, mime.c_str());
        }
    }
    webkit_uri_scheme_response_set_http_headers(answer, headers);
    webkit_uri_scheme_request_finish_with_response(native(request_), answer);
    g_object_unref(answer);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void prepareWebEngine(const EngineSettings& settings) {
    // The default context names its data and cache folders after the program name, so the browsing
    // data lands in $XDG_DATA_HOME/<identifier> and $XDG_CACHE_HOME/<identifier>.
    g_set_prgname(settings.identifier.c_str());
    // The engine's drawing settings (no compositing, no GPU buffers) come from the process
    // environment, written by prepareShellProcess before any thread started.
    WebKitWebContext* context = webkit_web_context_get_default();
    // The documents are compiled in; a memory cache would only hold copies of them.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(context, settings.scheme.c_str(), onSchemeRequest,
                                           new SchemeHandler(settings.handler),
                                           deleteSchemeHandler);
    // Secure and CORS-enabled, so the entry document's module script with the crossorigin
    // attribute loads, and the page may use what secure contexts offer.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, settings.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, settings.scheme.c_str());
}

void configureWebView(NativeView nativeView, const ViewSettings& settings) {
    auto* view = WEBKIT_WEB_VIEW(nativeView);
    WebKitSettings* options = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(options, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(options, FALSE);
    keepTimersRunningWhenHidden(options);

    auto* rules = new ViewRules{settings.origin};
    g_object_set_data_full(G_OBJECT(view), "vornika-view-rules", rules, deleteViewRules);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), rules);

    if (settings.onWebProcessLost) {
        g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated),
                              new WebProcessLostFn(settings.onWebProcessLost), deleteWebProcessLost,
                              GConnectFlags{});
        auto* watch = new HangWatch{view};
        g_object_set_data_full(G_OBJECT(view), kHangWatchKey, watch, deleteHangWatch);
        g_signal_connect(view, "notify::is-web-process-responsive",
                         G_CALLBACK(onResponsivenessChanged), watch);
    }

    webkit_web_view_set_zoom_level(view, 1.0);
    if (!settings.zoomHotkeysEnabled) {
        g_signal_connect(view, "key-press-event", G_CALLBACK(onZoomKey), nullptr);
        g_signal_connect(view, "scroll-event", G_CALLBACK(onZoomWheel), nullptr);
    }
    // The shell takes drops and does nothing with them; the document never sees a dropped file.
    if (settings.dragDropEnabled) gtk_drag_dest_unset(GTK_WIDGET(view));

    if (!settings.documentStartScript.empty()) {
        const std::string pattern = settings.origin + "/*";
        const char* allowList[] = {pattern.c_str(), nullptr};
        WebKitUserScript* script = webkit_user_script_new(
            settings.documentStartScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
        webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view),
                                               script);
        webkit_user_script_unref(script);
    }
}

NativeView createWebView() { return webkit_web_view_new(); }

void loadAddress(NativeView view, const std::string& address) {
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address.c_str());
}

std::string currentAddress(NativeView view) {
    const char* uri = view ? webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view)) : nullptr;
    return uri ? uri : "";
}

}  // namespace vornika::shell_gtk

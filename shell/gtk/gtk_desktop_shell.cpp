#include "shell/gtk/gtk_desktop_shell.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "shell/bridge_script.hpp"
#include "shell/document_origin.hpp"
#include "shell/gtk/image_conversion.hpp"
#include "shell/gtk/scheme_requests.hpp"
#include "shell/gtk/shell_window.hpp"
#include "shell/gtk/window_activation.hpp"
#include "shell/gtk/window_tag.hpp"
#include "shell/shell_events.hpp"

namespace vornika::shell_gtk {
namespace {

Error windowGone(WindowHandle handle) {
    return Error{"window " + std::to_string(handle.id) + " is not open"};
}

bool iconified(GtkWindow* window) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    return surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED);
}

}  // namespace

GtkDesktopShell::GtkDesktopShell(const AppContext& context, Registrations& registrations)
    : context_(context),
      channel_(context, registrations, std::string(kDocumentOrigin), wakeNotices_),
      loop_(g_main_loop_new(nullptr, FALSE), g_main_loop_unref) {}

GtkDesktopShell::~GtkDesktopShell() = default;

Status GtkDesktopShell::start() {
    // Nothing here listens for resumes yet: the page is told so and keeps to its clocks.
    wakeNotices_.sourceMissing();
    prepareWebEngine(
        EngineSettings{context_.config.identifier, std::string(kDocumentScheme),
                       [this](const SchemeRequest& request) { handleSchemeRequest(request); }});
    return addConfiguredTrayIcon(context_, [this](std::string id, TrayIconSpec details) {
        return addTrayIcon(std::move(id), std::move(details));
    });
}

void GtkDesktopShell::ready(const SetupStep& setup) {
    runReadyStep(*this, context_, setup,
                 [this](const WindowEntry& entry) { return createWindow(entry); });
}

void GtkDesktopShell::runLoop() {
    if (!exitRequested_) g_main_loop_run(loop_.get());
}

void GtkDesktopShell::shutdown() {
    loopEnded_ = true;
    trayIcons_.clear();
    for (const Window& window : windows_) gtk_widget_hide(GTK_WIDGET(window.window));
    // Every request still queued reaches the display server, so that the icons and windows
    // really leave the screen before the process ends.
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
}

Status GtkDesktopShell::createWindow(const WindowEntry& entry) {
    if (getWindow(entry.label))
        return Error{"a window labelled " + entry.label + " already exists"};
    if (context_.windowIcon && !windowIcon_) {
        auto converted = toPixbuf(*context_.windowIcon);
        if (!converted) return Error{"window icon: " + converted.error().message};
        windowIcon_ = std::move(*converted);
    }
    const std::uint64_t id = ++windowCount_;
    const ViewSettings settings{
        std::string(kDocumentOrigin), std::string(kBridgeScript), entry.zoomHotkeysEnabled,
        entry.dragDropEnabled,
        [this, id](const std::string& why) { reloadAfterLostWebProcess(id, why); }};
    std::string address = documentAddress(kDocumentOrigin, entry.url);
    const ShellWindow created = createShellWindow(entry, windowIcon_.get(), settings, address);
    tagWindow(created.window, id);
    windows_.push_back(Window{entry.label, id, created.window, created.view, std::move(address)});
    // Closing the last window ends the program; hiding never does.
    g_signal_connect(created.window, "destroy", G_CALLBACK(onWindowDestroyed), this);
    return success();
}

void GtkDesktopShell::reloadAfterLostWebProcess(std::uint64_t id, const std::string& why) {
    if (exitRequested_ || loopEnded_) return;  // the page is not needed any more
    Window* window = windowOf(WindowHandle{id});
    if (!window) return;
    webProcessRecovery_.recordLossOrEnd(window->label, why);
    loadAddress(window->view, window->address);
}

void GtkDesktopShell::onWindowDestroyed(GtkWidget* window, gpointer shell) {
    static_cast<GtkDesktopShell*>(shell)->forgetWindow(window);
}

void GtkDesktopShell::forgetWindow(GtkWidget* gone) {
    std::erase_if(windows_,
                  [gone](const Window& window) { return GTK_WIDGET(window.window) == gone; });
    if (windows_.empty() && !loopEnded_) (void)requestExit(0);
}

GtkDesktopShell::Window* GtkDesktopShell::windowOf(WindowHandle handle) {
    for (Window& window : windows_) {
        if (window.id == handle.id) return &window;
    }
    return nullptr;
}

std::optional<WindowHandle> GtkDesktopShell::getWindow(const std::string& label) {
    for (const Window& window : windows_) {
        if (window.label == label) return WindowHandle{window.id};
    }
    return std::nullopt;
}

Status GtkDesktopShell::showWindow(WindowHandle handle) {
    Window* window = windowOf(handle);
    if (!window) return windowGone(handle);
    gtk_widget_show(GTK_WIDGET(window->window));
    return success();
}

Status GtkDesktopShell::hideWindow(WindowHandle handle) {
    Window* window = windowOf(handle);
    if (!window) return windowGone(handle);
    gtk_widget_hide(GTK_WIDGET(window->window));
    return success();
}

Status GtkDesktopShell::setWindowSize(WindowHandle handle, double width, double height) {
    Window* window = windowOf(handle);
    if (!window) return windowGone(handle);
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1) {
        return Error{"window size " + std::to_string(width) + " x " + std::to_string(height) +
                     " is not a size"};
    }
    if (gtk_window_is_maximized(window->window)) gtk_window_unmaximize(window->window);
    setContentSize(window->window, width, height);
    return success();
}

Status GtkDesktopShell::focusWindow(WindowHandle handle) {
    Window* window = windowOf(handle);
    if (!window) return windowGone(handle);
    if (!gtk_widget_get_visible(GTK_WIDGET(window->window)) || iconified(window->window))
        return success();
    presentWindow(window->window);
    gtk_widget_grab_focus(GTK_WIDGET(window->view));
    return success();
}

Status GtkDesktopShell::requestExit(int status) {
    if (loopEnded_) return Error{"the event loop has ended"};
    exitStatus_ = status;
    exitRequested_ = true;
    events_.stopDelivery();
    g_main_loop_quit(loop_.get());
    return success();
}

Result<MenuItem> GtkDesktopShell::createMenuItem(std::string id, std::string label, bool enabled,
                                                 std::optional<std::string> accelerator) {
    if (id.empty()) return Error{"a menu item needs an id"};
    if (accelerator && !parseAccelerator(*accelerator)) {
        return Error{"menu item " + id + ": \"" + *accelerator + "\" is not an accelerator"};
    }
    return MenuItem{std::move(id), std::move(label), enabled, std::move(accelerator)};
}

Result<Menu> GtkDesktopShell::createMenu(std::vector<MenuItem> items) {
    return Menu{std::move(items)};
}

Result<std::string> GtkDesktopShell::createTrayIcon(TrayIconSpec details) {
    if (loopEnded_) return Error{"the event loop has ended"};
    return addTrayIcon(events_.nextTrayId(), std::move(details));
}

// The desktop keys what it remembers of an icon (shown or hidden, its place) on this id: the
// program's own icon is the application, the others are named after it.
std::string GtkDesktopShell::trayItemId(const std::string& id) const {
    const bool programHasOne =
        std::any_of(trayIcons_.begin(), trayIcons_.end(),
                    [](const auto& icon) { return icon->id != kConfiguredTrayId; });
    if (id == kConfiguredTrayId || programHasOne) return context_.config.identifier + "." + id;
    return context_.config.identifier;
}

Result<std::string> GtkDesktopShell::addTrayIcon(std::string id, TrayIconSpec details) {
    auto record = std::make_unique<TrayIcon>();
    record->id = id;
    const auto deliverMenuEvent = [this](const std::string& itemId) {
        events_.deliverMenuEvent(*this, itemId);
    };
    if (details.menu) record->menu = buildMenu(*details.menu, deliverMenuEvent);
    auto icon = createNativeTrayIcon(NativeTrayIconDetails{
        details.image, record->menu.get(), details.menu, details.menuOnLeftPress,
        [this, id](const TrayEvent& event) { events_.deliverTrayEvent(*this, id, event); },
        deliverMenuEvent, trayItemId(id)});
    if (!icon) return icon.error();
    record->icon = std::move(*icon);
    events_.addTrayIcon(id, std::move(details.onTray), std::move(details.onMenu));
    trayIcons_.push_back(std::move(record));
    return id;
}

void GtkDesktopShell::handleSchemeRequest(const SchemeRequest& request) {
    const std::string address = request.uri();
    if (!isChannelRequest(request.method(), address, kDocumentOrigin)) {
        request.respond(documentResponse(context_.documents, address, kDocumentOrigin));
        return;
    }
    const RequestSource source = sourceOf(request.view(), request.header("Origin"));
    // One byte over the limit is enough for the channel to refuse an oversize body.
    request.readBody(kMaxRequestBytes + 1, [this, request, source](std::string body) {
        channel_.receive(*this, body, source, replyOnMainThread(request));
    });
}

RequestSource GtkDesktopShell::sourceOf(NativeView view, const std::optional<std::string>& origin) {
    RequestSource source;
    for (const Window& window : windows_) {
        if (window.view != view) continue;
        source.windowLabel = window.label;
        source.webviewLabel = window.label;
        source.window = WindowHandle{window.id};
    }
    // The engine sends an Origin header with every POST, same-origin ones included, and with
    // every cross-origin request; a request without one came from the document the view shows.
    source.documentAddress = origin ? *origin : currentAddress(view);
    return source;
}

}  // namespace vornika::shell_gtk

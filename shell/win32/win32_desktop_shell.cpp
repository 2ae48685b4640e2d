#include "shell/win32/win32_desktop_shell.hpp"

#include <cmath>
#include <utility>

#include "shell/bridge_script.hpp"
#include "shell/channel_transport.hpp"
#include "shell/document_origin.hpp"
#include "shell/shell_events.hpp"
#include "shell/win32/main_thread.hpp"

namespace vornika::shell_win32 {
namespace {

Error windowGone(WindowHandle handle) {
    return Error{"window " + std::to_string(handle.id) + " is not open"};
}

// The reply may come on any thread (a dialog's worker); the request is answered, and finally
// released, on the main thread only.
ReplyFn replyOnMainThread(std::shared_ptr<WebRequest> request) {
    struct Pending {
        std::shared_ptr<WebRequest> request;
        ~Pending() {
            if (request) postToMainThread([unanswered = std::move(request)] {});
        }
    };
    auto pending = std::make_shared<Pending>(Pending{std::move(request)});
    return [pending](Result<nlohmann::json> reply) {
        postToMainThread([pending, response = channelResponse(reply)] {
            if (!pending->request) return;
            pending->request->respond(response);
            pending->request.reset();
        });
    };
}

}  // namespace

Win32DesktopShell::Win32DesktopShell(const AppContext& context, Registrations& registrations)
    : context_(context),
      channel_(context, registrations, std::string(kDocumentOrigin), wakeNotices_) {}

Win32DesktopShell::~Win32DesktopShell() = default;

Status Win32DesktopShell::start() {
    // Without the system's resume notices the page is told so and keeps to its clocks.
    if (auto watch = watchResumes([this] { wakeNotices_.machineWoke(); })) {
        resumeWatch_ = std::move(*watch);
        wakeNotices_.sourceReady();
    } else {
        wakeNotices_.sourceMissing();
    }
    return addConfiguredTrayIcon(context_, [this](std::string id, TrayIconSpec details) {
        return addTrayIcon(std::move(id), std::move(details));
    });
}

void Win32DesktopShell::ready(const SetupStep& setup) {
    runReadyStep(*this, context_, setup,
                 [this](const WindowEntry& entry) { return createWindow(entry); });
}

void Win32DesktopShell::shutdown() {
    loopEnded_ = true;
    trayIcons_.clear();
    for (const Window& window : windows_) window.window->hide();
}

Status Win32DesktopShell::createWindow(const WindowEntry& entry) {
    if (getWindow(entry.label)) {
        return Error{"a window labelled " + entry.label + " already exists"};
    }
    if (!engine_) {
        auto engine = makeWebEngine(
            EngineSettings{context_.config.identifier,
                           [this](const WebView& view, std::shared_ptr<WebRequest> request) {
                               handleWebRequest(view, std::move(request));
                           }});
        if (!engine) return engine.error();
        engine_ = std::move(*engine);
    }
    const ViewSettings settings{entry.label,
                                std::string(kDocumentOrigin),
                                documentAddress(kDocumentOrigin, entry.url),
                                std::string(kBridgeScript),
                                entry.zoomHotkeysEnabled,
                                entry.dragDropEnabled};
    auto created = ShellWindow::create(entry, context_.windowIcon, *engine_, settings,
                                       [this](const ShellWindow* gone) { forgetWindow(gone); });
    if (!created) return created.error();
    windows_.push_back(Window{entry.label, std::move(*created)});
    return success();
}

void Win32DesktopShell::forgetWindow(const ShellWindow* window) {
    // Closing the last window ends the program; hiding never does.
    std::erase_if(windows_, [window](const Window& entry) { return entry.window.get() == window; });
    if (windows_.empty() && !loopEnded_) (void)requestExit(0);
}

ShellWindow* Win32DesktopShell::windowOf(WindowHandle handle) {
    for (Window& window : windows_) {
        if (window.window->handle() == toHwnd(handle)) return window.window.get();
    }
    return nullptr;
}

std::optional<WindowHandle> Win32DesktopShell::getWindow(const std::string& label) {
    for (const Window& window : windows_) {
        if (window.label == label) return toHandle(window.window->handle());
    }
    return std::nullopt;
}

Status Win32DesktopShell::showWindow(WindowHandle handle) {
    ShellWindow* window = windowOf(handle);
    if (!window) return windowGone(handle);
    window->show();
    return success();
}

Status Win32DesktopShell::hideWindow(WindowHandle handle) {
    ShellWindow* window = windowOf(handle);
    if (!window) return windowGone(handle);
    window->hide();
    return success();
}

Status Win32DesktopShell::setWindowSize(WindowHandle handle, double width, double height) {
    ShellWindow* window = windowOf(handle);
    if (!window) return windowGone(handle);
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1) {
        return Error{"window size " + std::to_string(width) + " x " + std::to_string(height) +
                     " is not a size"};
    }
    window->setContentSize(width, height);
    return success();
}

Status Win32DesktopShell::focusWindow(WindowHandle handle) {
    ShellWindow* window = windowOf(handle);
    if (!window) return windowGone(handle);
    window->focus();
    return success();
}

Status Win32DesktopShell::requestExit(int status) {
    if (loopEnded_) return Error{"the event loop has ended"};
    exitStatus_ = status;
    exitRequested_ = true;
    events_.stopDelivery();
    PostQuitMessage(0);
    return success();
}

Result<MenuItem> Win32DesktopShell::createMenuItem(std::string id, std::string label, bool enabled,
                                                   std::optional<std::string> accelerator) {
    if (id.empty()) return Error{"a menu item needs an id"};
    if (accelerator && accelerator->empty()) {
        return Error{"menu item " + id + ": an empty accelerator"};
    }
    return MenuItem{std::move(id), std::move(label), enabled, std::move(accelerator)};
}

Result<Menu> Win32DesktopShell::createMenu(std::vector<MenuItem> items) {
    return Menu{std::move(items)};
}

Result<std::string> Win32DesktopShell::createTrayIcon(TrayIconSpec details) {
    if (loopEnded_) return Error{"the event loop has ended"};
    return addTrayIcon(events_.nextTrayId(), std::move(details));
}

Result<std::string> Win32DesktopShell::addTrayIcon(std::string id, TrayIconSpec details) {
    auto icon = createNativeTrayIcon(NativeTrayIconDetails{
        details.image, std::move(details.menu), details.menuOnLeftPress,
        [this, id](const TrayEvent& event) { events_.deliverTrayEvent(*this, id, event); },
        [this](const std::string& itemId) { events_.deliverMenuEvent(*this, itemId); }});
    if (!icon) return icon.error();
    trayIcons_.push_back(std::move(*icon));
    events_.addTrayIcon(id, std::move(details.onTray), std::move(details.onMenu));
    return id;
}

void Win32DesktopShell::handleWebRequest(const WebView& view, std::shared_ptr<WebRequest> request) {
    const std::string address = request->uri();
    if (!isChannelRequest(request->method(), address, kDocumentOrigin)) {
        request->respond(documentResponse(context_.documents, address, kDocumentOrigin));
        return;
    }
    const RequestSource source = sourceOf(view, request->header("Origin"));
    // One byte over the limit is enough for the channel to refuse an oversize body.
    const std::string body = request->body(kMaxRequestBytes + 1);
    channel_.receive(*this, body, source, replyOnMainThread(std::move(request)));
}

RequestSource Win32DesktopShell::sourceOf(const WebView& view,
                                          const std::optional<std::string>& origin) {
    RequestSource source;
    for (const Window& window : windows_) {
        if (&window.window->view() != &view) continue;
        source.windowLabel = window.label;
        source.webviewLabel = window.label;
        source.window = toHandle(window.window->handle());
    }
    // Without an Origin header the request came from the document the view shows.
    source.documentAddress = origin ? *origin : view.currentAddress();
    return source;
}

}  // namespace vornika::shell_win32

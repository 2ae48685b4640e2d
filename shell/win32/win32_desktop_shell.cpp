#include "shell/win32/win32_desktop_shell.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "shell/bridge_script.hpp"
#include "shell/channel_transport.hpp"
#include "shell/document_origin.hpp"
#include "shell/win32/main_thread.hpp"
#include "support/fatal.hpp"

namespace vornika::shell_win32 {
namespace {

constexpr char kConfiguredTrayId[] = "main";

// A handler that throws would unwind through the system's window procedures; end the program
// cleanly instead.
template <class Call>
void runHandler(std::string_view what, Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        fatal(std::string(what) + " failed: " + e.what());
    } catch (...) {
        fatal(std::string(what) + " failed with an unknown exception");
    }
}

std::string documentAddress(const std::string& url) {
    std::string_view path = url;
    while (path.starts_with('/')) path.remove_prefix(1);
    return std::string(kDocumentOrigin) + "/" + std::string(path);
}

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
    : context_(context), channel_(context, registrations, std::string(kDocumentOrigin)) {}

Win32DesktopShell::~Win32DesktopShell() = default;

Status Win32DesktopShell::start() {
    if (const auto& tray = context_.config.tray) {
        if (!context_.trayImage) return Error{"the tray entry has no tray image"};
        // The configured icon shows the picture and nothing else: no menu, no handler.
        TrayIconSpec details{*context_.trayImage, std::nullopt, tray->menuOnLeftClick, {}, {}};
        auto created = addTrayIcon(tray->id.value_or(kConfiguredTrayId), std::move(details));
        if (!created) return created.error();
    }
    return success();
}

void Win32DesktopShell::ready(const SetupStep& setup) {
    for (const WindowEntry& entry : context_.config.windows) {
        if (!entry.create) continue;
        if (auto created = createWindow(entry); !created) {
            fatal("Failed to setup app: " + created.error().message);
        }
    }
    if (!setup) return;
    Status outcome = success();
    runHandler("the setup step", [&] { outcome = setup(*this, context_); });
    if (!outcome) {
        fatal("Failed to setup app: error encountered during setup hook: " +
              outcome.error().message);
    }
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
    const ViewSettings settings{std::string(kDocumentOrigin), documentAddress(entry.url),
                                std::string(kBridgeScript), entry.zoomHotkeysEnabled,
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
    return addTrayIcon(nextTrayId(), std::move(details));
}

std::string Win32DesktopShell::nextTrayId() {
    const auto taken = [this](const std::string& id) {
        return id == kConfiguredTrayId ||
               std::any_of(trayIcons_.begin(), trayIcons_.end(),
                           [&id](const auto& icon) { return icon->id == id; });
    };
    std::string id;
    do {
        id = "tray-" + std::to_string(++trayCount_);
    } while (taken(id));
    return id;
}

Result<std::string> Win32DesktopShell::addTrayIcon(std::string id, TrayIconSpec details) {
    auto record = std::make_unique<TrayIcon>();
    record->id = id;
    record->onTray = std::move(details.onTray);
    auto icon = createNativeTrayIcon(
        NativeTrayIconSpec{details.image, std::move(details.menu), details.menuOnLeftPress,
                           [this, id](const TrayEvent& event) { deliverTrayEvent(id, event); },
                           [this](const std::string& itemId) { deliverMenuEvent(itemId); }});
    if (!icon) return icon.error();
    record->icon = std::move(*icon);
    if (details.onMenu) menuHandlers_.push_back(std::move(details.onMenu));
    trayIcons_.push_back(std::move(record));
    return id;
}

void Win32DesktopShell::deliverMenuEvent(const std::string& itemId) {
    // A handler may register more handlers; this event goes to those registered now.
    const std::vector<MenuHandler> handlers = menuHandlers_;
    const MenuItemEvent event{itemId};
    for (const MenuHandler& handler : handlers) {
        runHandler("menu handler", [&] { handler(*this, event); });
    }
}

void Win32DesktopShell::deliverTrayEvent(const std::string& iconId, TrayEvent event) {
    for (const auto& icon : trayIcons_) {
        if (icon->id != iconId || !icon->onTray) continue;
        const TrayHandler handler = icon->onTray;
        event.iconId = iconId;
        runHandler("tray handler", [&] { handler(*this, event); });
        return;
    }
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

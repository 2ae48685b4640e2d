// The web engine on WebView2: views in the shell's windows, the program's origin served through
// WebResourceRequested, the view's switches and navigation rules, and its recovery when the
// browser's processes end. Every WebView2 call of the shell but making the environment and
// answering requests lives in this file.

#include <WebView2.h>
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documents/origin_address.hpp"
#include "shell/web_process_recovery.hpp"
#include "shell/win32/com_object.hpp"
#include "shell/win32/web_engine.hpp"
#include "shell/win32/webview2_completion.hpp"
#include "shell/win32/webview2_request.hpp"
#include "shell/win32/webview2_runtime.hpp"
#include "shell/win32/wide_text.hpp"
#include "support/fatal.hpp"

namespace vornika::shell_win32 {
namespace {

using Environment = ComPtr<ICoreWebView2Environment>;

// Every failure of the view ends the start: the report carries the prefix of a failed start.
constexpr std::string_view kViewFailed = "Failed to setup app: the web view could not be made: ";

// What a view is and is told; shared with WebView2's callbacks, which may outlive the view.
struct ViewCore {
    const WebView* owner = nullptr;  // null once the view is gone
    // Counts the WebView2 views made for this one: each callback carries the count of the view it
    // was made for, and one of a view made again since does nothing.
    unsigned generation = 0;
    HWND parent = nullptr;
    ViewSettings settings;
    WebRequestHandler handler;
    Environment environment;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> webview;
    RECT bounds{};
    bool visible = true;
    bool focusWanted = false;
    UnresponsivePage unresponsive;
    // The program's one record of lost pages, shared by all its views.
    std::shared_ptr<WebProcessRecovery> recovery;
    std::function<void()> browserLost;  // makes the environment and this view again
};

// The view a callback of `generation` belongs to, if it is still the one shown; null otherwise.
// Every callback asks this before it looks at what it was given.
std::shared_ptr<ViewCore> currentView(const std::weak_ptr<ViewCore>& weak, unsigned generation) {
    auto core = weak.lock();
    return core && core->owner && core->generation == generation ? core : nullptr;
}

// A view that cannot be made is a start that failed, whenever WebView2 reports it. The report
// names the place of the failing call.
void check(HRESULT result, const char* what, SourcePlace where = SourcePlace::current()) {
    if (FAILED(result)) {
        fatal(std::string(kViewFailed) + what + " (" + describeHresult(result) + ")", where);
    }
}

void applySettings(ViewCore& core) {
    ComPtr<ICoreWebView2Settings> settings;
    check(core.webview->get_Settings(settings.put()), "its settings are out of reach");
    const BOOL zoom = core.settings.zoomHotkeysEnabled ? TRUE : FALSE;
    settings->put_IsZoomControlEnabled(zoom);
    settings->put_IsStatusBarEnabled(FALSE);
    // A program, not a browser: no developer tools, no page menu with Back, Reload or Inspect.
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    // Nor the browser's keys (reload, print, find); editing keys stay.
    if (auto keys = settings.query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3)) {
        keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    }
    if (auto pinch = settings.query<ICoreWebView2Settings5>(IID_ICoreWebView2Settings5)) {
        pinch->put_IsPinchZoomEnabled(zoom);
    }
    // Dropped files go to the shell, which takes none: the view never opens them.
    if (core.settings.dragDropEnabled) {
        if (auto drop =
                core.controller.query<ICoreWebView2Controller4>(IID_ICoreWebView2Controller4)) {
            drop->put_AllowExternalDrop(FALSE);
        }
    }
}

void watchRequests(ViewCore& core, const std::weak_ptr<ViewCore>& weak) {
    const std::wstring filter = widen(core.settings.origin) + L"/*";
    check(core.webview->AddWebResourceRequestedFilter(filter.c_str(),
                                                      COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
          "the program's origin could not be claimed");
    EventRegistrationToken token{};
    // Refused requests that could not be given a response wait here, never to go out; they go
    // with the view's handler.
    auto held = std::make_shared<std::vector<ComPtr<ICoreWebView2Deferral>>>();
    auto onRequest = makeCallback<ICoreWebView2WebResourceRequestedEventHandler,
                                  IID_ICoreWebView2WebResourceRequestedEventHandler>(
        [weak, generation = core.generation, environment = core.environment, held](
            ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            if (!args) return S_OK;
            const auto core = currentView(weak, generation);
            if (!core) {
                if (auto deferral = refuseWebRequest(args, environment.get())) {
                    held->push_back(std::move(deferral));
                }
                return S_OK;
            }
            auto request = std::make_shared<WebView2Request>(
                ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(args), core->environment,
                [weak, generation] { return currentView(weak, generation) != nullptr; });
            core->handler(*core->owner, request);
            request->handlerReturning();
            return S_OK;
        });
    check(core.webview->add_WebResourceRequested(onRequest.get(), &token),
          "its requests could not be watched");
}

// The view shows the program's own documents and nothing else, in its top document and in its
// frames alike: no other origin (a dropped file or a stray link included) and no new windows.
void gateNavigation(ViewCore& core) {
    auto gate = makeCallback<ICoreWebView2NavigationStartingEventHandler,
                             IID_ICoreWebView2NavigationStartingEventHandler>(
        [origin = core.settings.origin](ICoreWebView2*,
                                        ICoreWebView2NavigationStartingEventArgs* args) {
            CoTaskText uri;
            if (args && (FAILED(args->get_Uri(&uri.text)) || !uri.text ||
                         !isUnderOrigin(narrow(uri.text), origin))) {
                args->put_Cancel(TRUE);
            }
            return S_OK;
        });
    EventRegistrationToken token{};
    check(core.webview->add_NavigationStarting(gate.get(), &token),
          "its navigation could not be watched");
    check(core.webview->add_FrameNavigationStarting(gate.get(), &token),
          "its frames' navigation could not be watched");
    auto onNewWindow = makeCallback<ICoreWebView2NewWindowRequestedEventHandler,
                                    IID_ICoreWebView2NewWindowRequestedEventHandler>(
        [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            if (args) args->put_Handled(TRUE);
            return S_OK;
        });
    check(core.webview->add_NewWindowRequested(onNewWindow.get(), &token),
          "its new windows could not be refused");
}

void navigate(ViewCore& core) {
    check(core.webview->Navigate(widen(core.settings.address).c_str()),
          "its first document could not be opened");
}

void reloadLostPage(ViewCore& core, std::string_view why) {
    core.recovery->recordLossOrEnd(core.settings.label, why);
    core.unresponsive.forget();
    check(core.webview->Reload(), "its page could not be loaded again");
}

// A page process that ends takes the page with it, and a page that stays unresponsive is as good
// as lost: the interface is loaded again. The browser process takes the whole view: it is made
// again, with a new environment. Every such loss counts against the program's one record.
void watchProcesses(ViewCore& core, const std::weak_ptr<ViewCore>& weak) {
    auto onFailure = makeCallback<ICoreWebView2ProcessFailedEventHandler,
                                  IID_ICoreWebView2ProcessFailedEventHandler>(
        [weak, generation = core.generation](ICoreWebView2*,
                                             ICoreWebView2ProcessFailedEventArgs* args) {
            const auto core = currentView(weak, generation);
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            if (!core || !core->webview || !args || FAILED(args->get_ProcessFailedKind(&kind))) {
                return S_OK;
            }
            switch (kind) {
                case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
                    reloadLostPage(*core, "its page process ended");
                    break;
                case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
                    if (core->unresponsive.reportedNow()) {
                        reloadLostPage(*core, "its page did not respond for " +
                                                  std::to_string(kUnresponsiveLimit.count()) +
                                                  " s");
                    }
                    break;
                case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
                    // The view is closed already; nothing more may be asked of it.
                    core->controller = nullptr;
                    core->webview = nullptr;
                    if (core->browserLost) core->browserLost();
                    break;
                default:
                    break;
            }
            return S_OK;
        });
    EventRegistrationToken token{};
    check(core.webview->add_ProcessFailed(onFailure.get(), &token),
          "its processes could not be watched");
}

void onControllerReady(const std::shared_ptr<ViewCore>& core, ICoreWebView2Controller* controller) {
    const std::weak_ptr<ViewCore> weak = core;
    core->unresponsive.forget();  // reports of a view before this one do not count
    core->controller = ComPtr<ICoreWebView2Controller>::share(controller);
    check(controller->get_CoreWebView2(core->webview.put()), "it has no browser");
    applySettings(*core);
    watchRequests(*core, weak);
    gateNavigation(*core);
    watchProcesses(*core, weak);
    controller->put_Bounds(core->bounds);
    controller->put_IsVisible(core->visible ? TRUE : FALSE);
    if (core->focusWanted) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    if (core->settings.documentStartScript.empty()) return navigate(*core);
    // The script is ready for later documents only once its completion handler has run: the
    // first document waits for it, or it would miss the bridge for the whole run.
    auto added = makeCallback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                              IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [weak, generation = core->generation](HRESULT result, LPCWSTR) {
            const auto ready = currentView(weak, generation);
            if (!ready || !ready->webview) return S_OK;
            check(result, "the bridge script could not be added");
            navigate(*ready);
            return S_OK;
        });
    check(core->webview->AddScriptToExecuteOnDocumentCreated(
              widen(core->settings.documentStartScript).c_str(), added.get()),
          "the bridge script could not be added");
}

void attach(const std::shared_ptr<ViewCore>& core, Environment environment) {
    core->environment = std::move(environment);
    std::weak_ptr<ViewCore> weak = core;
    auto handler = makeCallback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [weak, generation = ++core->generation](HRESULT result,
                                                ICoreWebView2Controller* controller) {
            const auto core = currentView(weak, generation);
            const bool windowOpen = core && IsWindow(core->parent);
            if (judgeControllerCreation(windowOpen, result) == ControllerCreation::cancelled) {
                // Made for a window or a browser that is gone: shown nowhere.
                if (SUCCEEDED(result) && controller) controller->Close();
                return S_OK;
            }
            check(FAILED(result) ? result : (controller ? S_OK : E_POINTER),
                  "its WebView2 controller could not be created");
            onControllerReady(core, controller);
            return S_OK;
        });
    check(core->environment->CreateCoreWebView2Controller(core->parent, handler.get()),
          "its WebView2 controller could not be started");
}

class WebView2View final : public WebView {
public:
    explicit WebView2View(std::shared_ptr<ViewCore> core) : core_(std::move(core)) {
        core_->owner = this;
    }
    ~WebView2View() override {
        core_->owner = nullptr;  // its callbacks, late or not, do nothing from here on
        if (auto controller = std::exchange(core_->controller, nullptr)) controller->Close();
    }

    void resize(const RECT& bounds) override {
        core_->bounds = bounds;
        if (core_->controller) core_->controller->put_Bounds(bounds);
    }
    void setVisible(bool visible) override {
        core_->visible = visible;
        if (core_->controller) core_->controller->put_IsVisible(visible ? TRUE : FALSE);
    }
    void focus() override {
        core_->focusWanted = true;
        if (core_->controller) {
            core_->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        }
    }
    // Native pop-ups of the page (a <select>'s list) open where the view was last told its
    // window is.
    void parentMoved() override {
        if (core_->controller) core_->controller->NotifyParentWindowPositionChanged();
    }
    std::string currentAddress() const override {
        CoTaskText source;
        if (core_->webview) core_->webview->get_Source(&source.text);
        return source.text ? narrow(source.text) : std::string();
    }

private:
    std::shared_ptr<ViewCore> core_;
};

// The environment comes in the event loop; views asked for before wait for it. When the browser
// process ends, the environment is made again and every view with it.
struct EngineState {
    std::string identifier;
    std::shared_ptr<WebProcessRecovery> recovery = std::make_shared<WebProcessRecovery>();
    Environment environment;
    std::vector<std::shared_ptr<ViewCore>> waiting;
    std::vector<std::weak_ptr<ViewCore>> views;
};

EnvironmentReady whenReady(const std::shared_ptr<EngineState>& state) {
    std::weak_ptr<EngineState> weak = state;
    return [weak](Result<Environment> made) {
        if (!made) fatal(std::string(kViewFailed) + made.error().message);
        const auto state = weak.lock();
        if (!state) return;
        state->environment = std::move(*made);
        for (const auto& core : std::exchange(state->waiting, {})) {
            if (core->owner) attach(core, state->environment);
        }
    };
}

// Once for each loss, which every view reports: it counts once against the program's record, and
// a browser that cannot be started again ends the program with the report.
void restartBrowser(const std::shared_ptr<EngineState>& state, const std::string& windowLabel) {
    if (!state->environment) return;  // already being made again
    state->recovery->recordLossOrEnd(windowLabel, "its browser process ended");
    state->environment = nullptr;
    for (const auto& weak : state->views) {
        if (auto core = weak.lock(); core && core->owner) {
            core->controller = nullptr;
            core->webview = nullptr;
            state->waiting.push_back(std::move(core));
        }
    }
    if (auto started = createWebView2Environment(state->identifier, whenReady(state)); !started) {
        fatal(std::string(kViewFailed) + started.error().message);
    }
}

class WebView2Engine final : public WebEngine {
public:
    explicit WebView2Engine(WebRequestHandler handler)
        : handler_(std::move(handler)), state_(std::make_shared<EngineState>()) {}

    Status start(const std::string& identifier) {
        state_->identifier = identifier;
        return createWebView2Environment(identifier, whenReady(state_));
    }

    Result<std::unique_ptr<WebView>> createView(HWND parent,
                                                const ViewSettings& settings) override {
        auto core = std::make_shared<ViewCore>();
        core->parent = parent;
        core->settings = settings;
        core->handler = handler_;
        core->recovery = state_->recovery;
        std::weak_ptr<EngineState> weak = state_;
        core->browserLost = [weak, label = settings.label] {
            if (const auto state = weak.lock()) restartBrowser(state, label);
        };
        auto view = std::make_unique<WebView2View>(core);
        std::erase_if(state_->views, [](const auto& known) { return known.expired(); });
        state_->views.push_back(core);
        if (state_->environment) {
            attach(core, state_->environment);
        } else {
            state_->waiting.push_back(std::move(core));
        }
        return std::unique_ptr<WebView>(std::move(view));
    }

private:
    WebRequestHandler handler_;
    std::shared_ptr<EngineState> state_;
};

}  // namespace

Result<std::unique_ptr<WebEngine>> makeWebEngine(EngineSettings settings) {
    auto engine = std::make_unique<WebView2Engine>(std::move(settings.handler));
    if (auto started = engine->start(settings.identifier); !started) return started.error();
    return std::unique_ptr<WebEngine>(std::move(engine));
}

}  // namespace vornika::shell_win32

// The web engine on WebView2: views in the shell's windows, the program's origin served through
// WebResourceRequested, and the view's switches and navigation rules. Every WebView2 call of the
// shell but making the environment lives in this file.

#include <WebView2.h>
#include <shlwapi.h>
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documents/origin_address.hpp"
#include "shell/win32/com_object.hpp"
#include "shell/win32/web_engine.hpp"
#include "shell/win32/webview2_runtime.hpp"
#include "shell/win32/wide_text.hpp"
#include "support/fatal.hpp"

namespace vornika::shell_win32 {
namespace {

using Environment = ComPtr<ICoreWebView2Environment>;

std::string takeText(CoTaskText&& text) { return text.text ? narrow(text.text) : std::string(); }

const wchar_t* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return L"OK";
        case 400:
            return L"Bad Request";
        case 404:
            return L"Not Found";
        default:
            return status < 400 ? L"OK" : L"Error";
    }
}

// One request to the program's origin. The deferral keeps WebView2 waiting until it is answered,
// however late; a request dropped unanswered is released to fail.
class WebView2Request final : public WebRequest {
public:
    WebView2Request(ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                    Environment environment)
        : args_(std::move(args)), environment_(std::move(environment)) {
        args_->get_Request(request_.put());
        args_->GetDeferral(deferral_.put());
    }
    ~WebView2Request() override {
        if (deferral_) deferral_->Complete();
    }

    std::string uri() const override {
        CoTaskText uri;
        if (request_) request_->get_Uri(&uri.text);
        return takeText(std::move(uri));
    }

    std::string method() const override {
        CoTaskText method;
        if (request_) request_->get_Method(&method.text);
        return method.text ? narrow(method.text) : "GET";
    }

    std::optional<std::string> header(std::string_view name) const override {
        ComPtr<ICoreWebView2HttpRequestHeaders> headers;
        if (!request_ || FAILED(request_->get_Headers(headers.put())) || !headers) {
            return std::nullopt;
        }
        const std::wstring wideName = widen(name);
        BOOL present = FALSE;
        if (FAILED(headers->Contains(wideName.c_str(), &present)) || !present) return std::nullopt;
        CoTaskText value;
        if (FAILED(headers->GetHeader(wideName.c_str(), &value.text))) return std::nullopt;
        return takeText(std::move(value));
    }

    std::string body(std::size_t limit) const override {
        ComPtr<IStream> content;
        if (!request_ || FAILED(request_->get_Content(content.put())) || !content) return {};
        std::string data;
        char chunk[64 * 1024];
        while (data.size() < limit) {
            ULONG read = 0;
            const auto want = static_cast<ULONG>(std::min(sizeof(chunk), limit - data.size()));
            // A failed read ends the body where it broke; the channel refuses what it cannot parse.
            if (FAILED(content->Read(chunk, want, &read)) || read == 0) break;
            data.append(chunk, read);
        }
        return data;
    }

    void respond(const WebResponse& response) override {
        if (!deferral_) return;
        std::wstring headers;
        for (const auto& [name, value] : response.headers) {
            headers += widen(name) + L": " + widen(value) + L"\r\n";
        }
        auto stream = ComPtr<IStream>::adopt(
            SHCreateMemStream(response.body.data(), static_cast<UINT>(response.body.size())));
        ComPtr<ICoreWebView2WebResourceResponse> answer;
        if (stream && SUCCEEDED(environment_->CreateWebResourceResponse(
                          stream.get(), response.status, reasonPhrase(response.status),
                          headers.c_str(), answer.put()))) {
            args_->put_Response(answer.get());
        }
        std::exchange(deferral_, nullptr)->Complete();
    }

private:
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args_;
    Environment environment_;
    ComPtr<ICoreWebView2WebResourceRequest> request_;
    ComPtr<ICoreWebView2Deferral> deferral_;
};

// What a view is and is told; shared with WebView2's callbacks, which may outlive the view.
struct ViewCore {
    const WebView* owner = nullptr;  // null once the view is gone
    HWND parent = nullptr;
    ViewSettings settings;
    WebRequestHandler handler;
    Environment environment;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> webview;
    RECT bounds{};
    bool visible = true;
    bool focusWanted = false;
};

void check(HRESULT result, const char* what) {
    if (FAILED(result))
        fatal(std::string("the web view could not be made: ") + what + " (" +
              describeHresult(result) + ")");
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
    auto onRequest = makeCallback<ICoreWebView2WebResourceRequestedEventHandler,
                                  IID_ICoreWebView2WebResourceRequestedEventHandler>(
        [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            const auto core = weak.lock();
            if (!core || !core->owner || !args) return S_OK;
            core->handler(*core->owner,
                          std::make_shared<WebView2Request>(
                              ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(args),
                              core->environment));
            return S_OK;
        });
    check(core.webview->add_WebResourceRequested(onRequest.get(), &token),
          "its requests could not be watched");

    // The view shows the program's own documents and nothing else: no other origin (a dropped
    // file or a stray link included) and no new windows.
    auto onNavigation = makeCallback<ICoreWebView2NavigationStartingEventHandler,
                                     IID_ICoreWebView2NavigationStartingEventHandler>(
        [origin = core.settings.origin](ICoreWebView2*,
                                        ICoreWebView2NavigationStartingEventArgs* args) {
            CoTaskText uri;
            if (args && (FAILED(args->get_Uri(&uri.text)) ||
                         !isUnderOrigin(takeText(std::move(uri)), origin))) {
                args->put_Cancel(TRUE);
            }
            return S_OK;
        });
    check(core.webview->add_NavigationStarting(onNavigation.get(), &token),
          "its navigation could not be watched");
    auto onNewWindow = makeCallback<ICoreWebView2NewWindowRequestedEventHandler,
                                    IID_ICoreWebView2NewWindowRequestedEventHandler>(
        [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            if (args) args->put_Handled(TRUE);
            return S_OK;
        });
    check(core.webview->add_NewWindowRequested(onNewWindow.get(), &token),
          "its new windows could not be refused");
}

void onControllerReady(const std::weak_ptr<ViewCore>& weak, ICoreWebView2Controller* controller) {
    const auto core = weak.lock();
    if (!core || !core->owner) return;
    core->controller = ComPtr<ICoreWebView2Controller>::share(controller);
    check(controller->get_CoreWebView2(core->webview.put()), "it has no browser");
    applySettings(*core);
    watchRequests(*core, weak);
    if (!core->settings.documentStartScript.empty()) {
        check(core->webview->AddScriptToExecuteOnDocumentCreated(
                  widen(core->settings.documentStartScript).c_str(), nullptr),
              "the bridge script could not be added");
    }
    controller->put_Bounds(core->bounds);
    controller->put_IsVisible(core->visible ? TRUE : FALSE);
    if (core->focusWanted) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    check(core->webview->Navigate(widen(core->settings.address).c_str()),
          "its first document could not be opened");
}

void attach(const std::shared_ptr<ViewCore>& core, Environment environment) {
    core->environment = std::move(environment);
    std::weak_ptr<ViewCore> weak = core;
    auto handler = makeCallback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [weak](HRESULT result, ICoreWebView2Controller* controller) {
            check(FAILED(result) ? result : (controller ? S_OK : E_POINTER),
                  "its WebView2 controller could not be created");
            onControllerReady(weak, controller);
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
        core_->owner = nullptr;
        if (core_->controller) core_->controller->Close();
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
    std::string currentAddress() const override {
        CoTaskText source;
        if (core_->webview) core_->webview->get_Source(&source.text);
        return takeText(std::move(source));
    }

private:
    std::shared_ptr<ViewCore> core_;
};

// The environment comes once, in the event loop; views asked for before wait for it.
struct EngineState {
    Environment environment;
    std::vector<std::shared_ptr<ViewCore>> waiting;
};

class WebView2Engine final : public WebEngine {
public:
    explicit WebView2Engine(WebRequestHandler handler)
        : handler_(std::move(handler)), state_(std::make_shared<EngineState>()) {}

    Status start(const std::string& identifier) {
        std::weak_ptr<EngineState> weak = state_;
        return createWebView2Environment(identifier, [weak](Result<Environment> made) {
            if (!made) fatal("the web view could not be made: " + made.error().message);
            const auto state = weak.lock();
            if (!state) return;
            state->environment = std::move(*made);
            for (const auto& core : std::exchange(state->waiting, {})) {
                if (core->owner) attach(core, state->environment);
            }
        });
    }

    Result<std::unique_ptr<WebView>> createView(HWND parent,
                                                const ViewSettings& settings) override {
        auto core = std::make_shared<ViewCore>();
        core->parent = parent;
        core->settings = settings;
        core->handler = handler_;
        auto view = std::make_unique<WebView2View>(core);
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

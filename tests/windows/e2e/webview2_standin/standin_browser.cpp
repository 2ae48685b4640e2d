/*
 * Stands in for the WebView2 environment, controller, view and settings objects in-process,
 * recording the program's calls in a shared ViewState instead of showing a page. Asking the
 * environment for a controller makes a PendingController, which a later turn of the loop completes
 * or the parent window's destruction aborts. Completion builds a fresh ViewState, makes it the
 * current one and hands its controller to the handler. The functions at the end let a caller read
 * that state, or hold, fail and release single steps. The globals have no lock, and Navigate
 * expects the start-up scripts to have completed first.
 */
#include "webview2_standin/standin_browser.hpp"

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "webview2_standin/standin_loop.hpp"
#include "webview2_standin/standin_requests.hpp"
#include "webview2_standin/standin_rules.hpp"
#include "webview2_standin/webview2_stubs.hpp"

namespace standin {
namespace {

// Replaced by each completeController. The closed states that completeLostController makes never
// land here.
std::shared_ptr<ViewState> current;
// Looked up when the queued work runs, not when Navigate is called, so a listener set or cleared
// in between still counts.
std::function<void(const std::string&)> navigateListener;
int environments = 0;
int controllers = 0;
// Good for one environment: makeEnvironment clears it as it reads it.
bool failEnvironment = false;
// Not used up by a request, unlike the other hold switches: once set, each new controller request
// waits for its parent's WM_DESTROY.
bool holdingControllers = false;
std::function<void()> scriptsHeld;  // set while the next script's completion is to wait
bool holdingEnvironments = false;
// Room for one creation: holding another before releaseEnvironment replaces the one waiting here.
std::function<void()> heldEnvironment;
int failingResponses = 0;
// Shared by the events of all views, so no two registrations get the same token, and zero is never
// handed out.
INT64 nextToken = 1;

// Each event has one slot per view, so registering again replaces the handler kept before, though
// it still draws a new token. A null handler or token leaves the slot as it was.
template <class Handler>
HRESULT keep(Ref<Handler>& slot, Handler* handler, EventRegistrationToken* token) {
    checkThread("an event registration");
    if (!handler || !token) return E_POINTER;
    slot = Ref<Handler>::share(handler);
    token->value = nextToken++;
    return S_OK;
}

// Every switch defaults to TRUE, as each property's page says ("The default value is TRUE"),
// e.g.
// https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2settings#get_aredevtoolsenabled
std::map<std::string, bool> defaultSettings() {
    std::map<std::string, bool> settings;
    // AllowExternalDrop belongs to the controller, not to Settings, but shares this map so that
    // one lookup covers every switch.
    for (const char* name :
         {"IsScriptEnabled", "IsWebMessageEnabled", "AreDefaultScriptDialogsEnabled",
          "IsStatusBarEnabled", "AreDevToolsEnabled", "AreDefaultContextMenusEnabled",
          "IsZoomControlEnabled", "IsBuiltInErrorPageEnabled", "AreBrowserAcceleratorKeysEnabled",
          "IsPinchZoomEnabled", "AllowExternalDrop"}) {
        settings[name] = true;
    }
    return settings;
}

// Records each switch the program sets on its view.
class Settings final : public Unknown<ICoreWebView2Settings5Stub> {
public:
    explicit Settings(std::shared_ptr<ViewState> state) : state_(std::move(state)) {}
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL on) override {
        return set("IsScriptEnabled", on);
    }
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL on) override {
        return set("IsWebMessageEnabled", on);
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL on) override {
        return set("AreDefaultScriptDialogsEnabled", on);
    }
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL on) override {
        return set("IsStatusBarEnabled", on);
    }
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL on) override {
        return set("AreDevToolsEnabled", on);
    }
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL on) override {
        return set("AreDefaultContextMenusEnabled", on);
    }
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL on) override {
        return set("IsZoomControlEnabled", on);
    }
    HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL on) override {
        return set("IsBuiltInErrorPageEnabled", on);
    }
    HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL on) override {
        return set("AreBrowserAcceleratorKeysEnabled", on);
    }
    HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL on) override {
        return set("IsPinchZoomEnabled", on);
    }

private:
    // The name is both the label for the thread check and the map key, so it must match the
    // spelling in defaultSettings, or a second entry would appear beside the default. Any nonzero
    // BOOL is stored as true.
    HRESULT set(const char* name, BOOL on) {
        checkThread(name);
        state_->settings[name] = on != FALSE;
        return S_OK;
    }
    std::shared_ptr<ViewState> state_;
    // Lists each version of the interface up to the newest one implemented, because a COM caller
    // may ask for the object by any of them.
    bool answers(REFIID iid) const override {
        return among(iid, {&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2,
                           &IID_ICoreWebView2Settings3, &IID_ICoreWebView2Settings4,
                           &IID_ICoreWebView2Settings5});
    }
};

// The view itself raises no events: it stores the handlers in the ViewState, where code that holds
// the state can reach them.
class WebView final : public Unknown<ICoreWebView2Stub> {
public:
    explicit WebView(std::shared_ptr<ViewState> state) : state_(std::move(state)) {}

    // Makes a new Settings object at each call. Nothing is lost by that, since the switches live
    // in the shared state and not in the object.
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        checkThread("ICoreWebView2::get_Settings");
        if (!settings) return E_POINTER;
        *settings = new Settings(state_);
        return S_OK;
    }
    // Gives the address of the latest Navigate, which is recorded at once, so it can be ahead of
    // what the listener has heard.
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
        return copyOut(widen(state_->navigated), source);
    }
    // "Navigate: Cause a navigation of the top-level document to run to the specified URI."
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2#navigate
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        checkThread("ICoreWebView2::Navigate");
        if (!uri) return E_POINTER;
        // "This method runs asynchronously, and you must wait for the completion handler to
        // finish before the injected script is ready to run."
        // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2#addscripttoexecuteondocumentcreated
        rule(state_->scriptsAdded > 0 && state_->scriptsReady == state_->scriptsAdded,
             "Navigate waits for AddScriptToExecuteOnDocumentCreated to complete",
             std::to_string(state_->scriptsReady) + " of " + std::to_string(state_->scriptsAdded) +
                 " scripts ready");
        // The navigation goes ahead whatever the rule above found: with 1 of 2 scripts ready the
        // breach is reported, yet the address is still recorded and announced.
        state_->navigated = narrow(uri);
        ++state_->navigations;
        // The address is copied into the queued work, because another Navigate may overwrite the
        // state first. Two quick calls thus announce two addresses, each its own.
        later([address = state_->navigated] {
            if (navigateListener) navigateListener(address);
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reload() override {
        checkThread("ICoreWebView2::Reload");
        // Counted apart from navigations, and announced to the same listener with the address
        // unchanged.
        ++state_->reloads;
        later([address = state_->navigated] {
            if (navigateListener) navigateListener(address);
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                     EventRegistrationToken* token) override {
        return keep(state_->onNavigation, h, token);
    }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* h, EventRegistrationToken* token) override {
        return keep(state_->onFrameNavigation, h, token);
    }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                     EventRegistrationToken* token) override {
        return keep(state_->onNewWindow, h, token);
    }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                                EventRegistrationToken* token) override {
        return keep(state_->onProcessFailed, h, token);
    }
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* token) override {
        return keep(state_->onRequest, h, token);
    }
    // "Specifying a `nullptr` for the uri is equivalent to an empty string which matches no
    // URIs."
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2#addwebresourcerequestedfilter
    HRESULT STDMETHODCALLTYPE
    AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
        checkThread("ICoreWebView2::AddWebResourceRequestedFilter");
        // A null uri is kept as nullopt and not as an empty string, so the record shows which of
        // the two was passed. Repeated filters are kept too, in call order.
        state_->filters.push_back({uri ? std::optional<std::wstring>(uri) : std::nullopt, context});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
        checkThread("ICoreWebView2::AddScriptToExecuteOnDocumentCreated");
        if (!script) return E_POINTER;
        // The count after the increment serves as the id, so a view's first script is 1 and its
        // handler receives "1". Until the completion runs, scriptsAdded is ahead of scriptsReady,
        // which is what Navigate's rule detects.
        const int id = ++state_->scriptsAdded;
        auto done =
            Ref<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(handler);
        // Holds a share of the state, so it can run after the view object is released. The ready
        // count rises before the handler is invoked, so a handler that calls Navigate from inside
        // its completion meets the rule. A script without a handler is counted as well.
        auto complete = [state = state_, done, id] {
            ++state->scriptsReady;
            if (done) {
                deliver("AddScriptToExecuteOnDocumentCreated's completion",
                        [&] { done->Invoke(S_OK, std::to_wstring(id).c_str()); });
            }
        };
        // Taking the callback out makes the hold good for one script. The completion is parked in
        // the state until releaseScriptCompletions, and the callback is queued in its place.
        if (auto held = std::exchange(scriptsHeld, nullptr)) {
            state_->heldScripts.push_back(std::move(complete));
            later(std::move(held));
            return S_OK;
        }
        // Late, as a browser busy starting may be: a few turns of the loop on.
        later(std::move(complete), 4);
        return S_OK;
    }

private:
    bool answers(REFIID iid) const override { return among(iid, {&IID_ICoreWebView2}); }
    std::shared_ptr<ViewState> state_;
};

// Every call but Close goes through usable first, so a call after Close is noted as a breach even
// when its out pointer is null. Both cases return E_UNEXPECTED.
class Controller final : public Unknown<ICoreWebView2Controller4Stub> {
public:
    explicit Controller(std::shared_ptr<ViewState> state) : state_(std::move(state)) {}

    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override {
        if (!usable("get_IsVisible") || !visible) return E_UNEXPECTED;
        *visible = state_->visible ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
        if (!usable("put_IsVisible")) return E_UNEXPECTED;
        state_->visible = visible != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
        if (!usable("get_Bounds") || !bounds) return E_UNEXPECTED;
        *bounds = state_->bounds;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        if (!usable("put_Bounds")) return E_UNEXPECTED;
        state_->bounds = bounds;
        // Tells bounds the program set, even an empty rectangle, from bounds it never set.
        state_->boundsSet = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override {
        return usable("MoveFocus") ? S_OK : E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
        if (!usable("NotifyParentWindowPositionChanged")) return E_UNEXPECTED;
        ++state_->positionNotices;
        return S_OK;
    }
    // "Closes the WebView and cleans up the underlying browser instance."
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2controller#close
    HRESULT STDMETHODCALLTYPE Close() override {
        checkThread("ICoreWebView2Controller::Close");
        // The program's own tidiness: the reference does not forbid a second Close.
        accept(!state_->closed || state_->browserGone, "the controller is closed at most once");
        // Only the flag changes, so the rest of the state can still be read afterwards. A state
        // from completeLostController starts out closed, and its browserGone flag is what lets the
        // program close that controller without breaking the rule above.
        state_->closed = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
        if (!usable("get_CoreWebView2") || !view) return E_UNEXPECTED;
        *view = state_->view.get();
        // get() only lends the pointer, while a COM caller releases what it receives, so the
        // caller needs a reference of its own.
        state_->view->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL on) override {
        if (!usable("put_AllowExternalDrop")) return E_UNEXPECTED;
        state_->settings["AllowExternalDrop"] = on != FALSE;
        return S_OK;
    }

private:
    bool answers(REFIID iid) const override {
        return among(iid, {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2,
                           &IID_ICoreWebView2Controller3, &IID_ICoreWebView2Controller4});
    }
    // "After Close is called, most methods will fail." Ours fail and count as broken.
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2controller#close
    bool usable(const char* call) {
        checkThread(call);
        return rule(!state_->closed, "no call reaches the controller after Close", call);
    }
    std::shared_ptr<ViewState> state_;
};

// A controller on its way, completed once: by the browser, or by its parent window's end.
struct PendingController {
    HWND parent = nullptr;
    Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> done;
    // Both completeController and parentProc set this with std::exchange before invoking the
    // handler. Whichever comes second finds it true and does nothing.
    bool settled = false;
};

// Kept for a window from its first watch until its WM_NCDESTROY, while parentProc stands in front
// of its own procedure.
struct WatchedParent {
    // Null means the window is not subclassed yet, which watch relies on.
    WNDPROC previous = nullptr;
    std::vector<std::shared_ptr<PendingController>> pending;
    std::vector<std::function<void()>> gone;  // once the window is
};
// Entries are erased with their window, so a handle value that Windows reuses starts with a fresh
// one.
std::map<HWND, WatchedParent> watchedParents;

// The state has to exist before its view, whose constructor takes a share of it.
std::shared_ptr<ViewState> newViewState(HWND parent) {
    auto state = std::make_shared<ViewState>();
    state->parent = parent;
    state->settings = defaultSettings();
    state->view = Ref<ICoreWebView2>::adopt(new WebView(state));
    return state;
}

void completeController(const std::shared_ptr<PendingController>& pending) {
    // The parent window may have gone while this was queued, and the handler has then already had
    // its E_ABORT.
    if (std::exchange(pending->settled, true)) return;
    auto state = newViewState(pending->parent);
    // Kept past this completion so that completeLostController can invoke the same handler again.
    state->created = pending->done;
    // Set before the handler runs, so that currentView already gives the new view to anything
    // called from inside it.
    current = state;
    auto controller = make<Controller>(state);
    deliver("the controller's completion", [&] { pending->done->Invoke(S_OK, controller.get()); });
}

// "The creation will fail with `E_ABORT` if `parentWindow` is destroyed before the creation is
// finished. If this is caused by a call to `DestroyWindow`, the creation completed handler will
// be invoked before `DestroyWindow` returns"
// https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2environment#createcorewebview2controller
LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto found = watchedParents.find(window);
    if (found == watchedParents.end()) return DefWindowProcW(window, message, wParam, lParam);
    // Copied out because WM_NCDESTROY erases the entry before this value is used.
    const WNDPROC previous = found->second.previous;
    if (message == WM_DESTROY) {
        // The list is emptied before the handlers run: one that asks for another controller on
        // this window then adds to a new list, not to the one being walked. The window's own
        // procedure sees WM_DESTROY only after these handlers return.
        for (const auto& pending : std::exchange(found->second.pending, {})) {
            if (std::exchange(pending->settled, true)) continue;
            log("the parent window goes before its view is made: E_ABORT");
            deliver("the controller's completion",
                    [&] { pending->done->Invoke(E_ABORT, nullptr); });
        }
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        // Moved out first, since erasing the entry would destroy the work along with it.
        auto gone = std::move(found->second.gone);
        watchedParents.erase(window);
        // The window's own procedure finishes its last message before the work runs, so the work
        // finds the window's cleanup done. The result is saved to be returned afterwards.
        const LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
        for (const auto& work : gone) work();
        return result;
    }
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

// Subclasses a window only once. A second time would store parentProc as its own previous
// procedure, and each message would then call itself without end.
WatchedParent& watch(HWND parent) {
    auto& watched = watchedParents[parent];
    if (!watched.previous) {
        watched.previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&parentProc)));
    }
    return watched;
}

void watchParent(const std::shared_ptr<PendingController>& pending) {
    // A handle that is no window gets no WM_DESTROY, so only the queued completion can settle such
    // a request.
    if (!IsWindow(pending->parent)) return;
    auto& watched = watch(pending->parent);
    // Drops requests already answered, so a window that is given many views does not gather their
    // handlers until it closes.
    std::erase_if(watched.pending, [](const auto& known) { return known->settled; });
    watched.pending.push_back(pending);
}

class Environment final : public Unknown<ICoreWebView2EnvironmentStub> {
public:
    // "Asynchronously create a new WebView. `parentWindow` is the `HWND` in which the WebView
    // should be displayed and from which receive input."
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2environment
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        checkThread("ICoreWebView2Environment::CreateCoreWebView2Controller");
        if (!handler) return E_POINTER;
        // Counts requests, not finished controllers: held and aborted ones are included, while a
        // call with a null handler is not.
        ++controllers;
        rule(IsWindow(parent) != FALSE, "the view's parent is a window");
        auto pending = std::make_shared<PendingController>();
        pending->parent = parent;
        pending->done =
            Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
        // Watched before anything is queued, and also while controllers are held, so destroying
        // the window always has the request to abort.
        watchParent(pending);
        if (!holdingControllers) later([pending] { completeController(pending); });
        return S_OK;
    }
    // "Create a new web resource response object."
    // https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2environment#createwebresourceresponse
    HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                              ICoreWebView2WebResourceResponse** response) override {
        checkThread("ICoreWebView2Environment::CreateWebResourceResponse");
        if (!response) return E_POINTER;
        *response = nullptr;
        // Takes one failure off per call: after failResponses(2) the next two calls fail and the
        // third succeeds. The out pointer is already null by then, so a failed call leaves no
        // stale response behind.
        if (failingResponses > 0) {
            --failingResponses;
            log("CreateWebResourceResponse fails once, as told");
            return E_OUTOFMEMORY;
        }
        auto made = makeResponse(content, status, reason, headers);
        *response = made.get();
        // This reference is the caller's; the local one ends with the function.
        made->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
        return copyOut(L"0.0.0.0-standin", version);
    }

private:
    bool answers(REFIID iid) const override { return among(iid, {&IID_ICoreWebView2Environment}); }
};

}  // namespace

// Borrowed, and null until the first controller completes. Use keepCurrentView to hold on to a
// state while another view takes its place.
ViewState* currentView() { return current.get(); }
std::shared_ptr<ViewState> keepCurrentView() { return current; }
// Lent without AddRef, so the caller must not release it.
ICoreWebView2* currentWebView() { return current ? current->view.get() : nullptr; }
void setNavigateListener(std::function<void(const std::string&)> listener) {
    navigateListener = std::move(listener);
}
// Includes the attempts that failNextEnvironment made fail, because makeEnvironment counts before
// it checks.
int environmentsMade() { return environments; }
int controllersAsked() { return controllers; }
void failNextEnvironment() { failEnvironment = true; }
void holdControllers() { holdingControllers = true; }

// The callback runs from the loop once the next script has been added and its completion parked.
// An empty function cancels a hold not yet used.
void holdScriptCompletions(std::function<void()> held) { scriptsHeld = std::move(held); }

// Queues the completions in the order the scripts were added, so scriptsReady rises only as the
// loop reaches them. The list is emptied first, and a second call finds nothing to release.
void releaseScriptCompletions(ViewState& view) {
    for (auto& complete : std::exchange(view.heldScripts, {})) later(std::move(complete));
}

// Invokes a handler again that has already had its controller, as a late answer from an
// environment that is gone. On failure the handler gets a null controller. The current view stays
// as it is either way.
void completeLostController(ViewState& lost, HRESULT result) {
    // Empty for states that completeController did not make, and there is then no handler to call.
    if (!lost.created) return;
    Ref<Controller> controller;
    if (SUCCEEDED(result)) {
        auto state = newViewState(lost.parent);
        // The controller arrives already closed: every call on it but Close fails and counts as a
        // breach.
        state->closed = true;
        state->browserGone = true;
        controller = make<Controller>(state);
    }
    deliver("the lost environment's controller completion",
            [&] { lost.created->Invoke(result, controller.get()); });
}

// A hold catches one creation only; the next one is queued on the loop as usual.
void whenEnvironmentWanted(std::function<void()> make) {
    if (std::exchange(holdingEnvironments, false)) {
        heldEnvironment = std::move(make);
    } else {
        later(std::move(make));
    }
}

void holdEnvironments() { holdingEnvironments = true; }

// Runs the creation directly inside this call, not through the loop. The slot is emptied first, so
// releasing twice, or with nothing held, does nothing.
void releaseEnvironment() {
    if (auto make = std::exchange(heldEnvironment, nullptr)) make();
}

// Work for a handle that is no longer a window is dropped, not run. Otherwise several pieces for
// one window run in the order they were added, at the end of its WM_NCDESTROY.
void afterWindowGone(HWND window, std::function<void()> work) {
    if (IsWindow(window)) watch(window).gone.push_back(std::move(work));
}
// Sets the number of failures still to come and does not add to it, so 0 ends them.
void failResponses(int count) { failingResponses = count; }

Ref<ICoreWebView2Environment> makeEnvironment() {
    ++environments;
    // An empty Ref tells the caller that the creation failed.
    if (std::exchange(failEnvironment, false)) return nullptr;
    return Ref<ICoreWebView2Environment>::adopt(new Environment);
}

}  // namespace standin

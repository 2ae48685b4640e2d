#pragma once
// The browser the stand-in plays: one environment at a time, its one view, and what the program
// told them. Everything here is used on the thread that made the environment.

#include <WebView2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "webview2_standin/standin_com.hpp"
#include "webview2_standin/standin_filters.hpp"

namespace standin {

struct ViewState {
    HWND parent = nullptr;
    Ref<ICoreWebView2WebResourceRequestedEventHandler> onRequest;
    Ref<ICoreWebView2NavigationStartingEventHandler> onNavigation;
    Ref<ICoreWebView2NavigationStartingEventHandler> onFrameNavigation;
    Ref<ICoreWebView2NewWindowRequestedEventHandler> onNewWindow;
    Ref<ICoreWebView2ProcessFailedEventHandler> onProcessFailed;
    std::vector<RequestFilter> filters;
    // Each switch of the view's settings and the controller's, by name, as the program left it;
    // those it never set keep the reference's defaults.
    std::map<std::string, bool> settings;
    bool settingsChecked = false;
    int scriptsAdded = 0;
    int scriptsReady = 0;
    std::string navigated;  // the last address given to Navigate
    int navigations = 0;
    int reloads = 0;
    RECT bounds{};
    bool boundsSet = false;
    bool visible = true;
    int positionNotices = 0;
    bool closed = false;
    bool browserGone = false;  // closed by the browser process's end, not by the program
    Ref<ICoreWebView2> view;
    // The program's completion handler that received this view's controller.
    Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> created;
    // AddScriptToExecuteOnDocumentCreated's completions held back (holdScriptCompletions).
    std::vector<std::function<void()>> heldScripts;
};

// The view the program made last, or null before it has one.
ViewState* currentView();
std::shared_ptr<ViewState> keepCurrentView();
ICoreWebView2* currentWebView();
// Called when the program asks for a document: the stand-in's script takes it from there.
void setNavigateListener(std::function<void(const std::string& address)> listener);

// Controller creation completes only when the parent window goes (with E_ABORT).
void holdControllers();

// The next AddScriptToExecuteOnDocumentCreated's completion waits in its view until released;
// `held` runs, on a later turn, once it is waiting.
void holdScriptCompletions(std::function<void()> held);
void releaseScriptCompletions(ViewState& view);

// The lost browser's environment settles a controller creation late: S_OK with a controller closed
// with that browser, or an error with none. With one window the program has no creation pending
// there when the browser ends, so this calls the handler that received `lost`'s controller again:
// a second call the reference does not describe, standing for a creation the browser never ended.
void completeLostController(ViewState& lost, HRESULT result);

// Environments are made on a later turn; after `holdEnvironments` the next one waits for
// `releaseEnvironment`, which makes it at once.
void whenEnvironmentWanted(std::function<void()> make);
void holdEnvironments();
void releaseEnvironment();

// `work` runs once `window` has had its last message and the program has handled it.
void afterWindowGone(HWND window, std::function<void()> work);

// How many environments the program asked for; the next one fails when `failNext` is set.
int environmentsMade();
// How many controllers the program asked of its environments.
int controllersAsked();
void failNextEnvironment();
// CreateWebResourceResponse fails for the next `count` calls.
void failResponses(int count);

Ref<ICoreWebView2Environment> makeEnvironment();

}  // namespace standin

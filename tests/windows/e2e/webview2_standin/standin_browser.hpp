#pragma once
// The browser the stand-in plays: one environment at a time, its one view, and what the program
// told them. Everything here is used on the thread that made the environment.

#include <WebView2.h>

#include <functional>
#include <map>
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
};

// The view the program made last, or null before it has one.
ViewState* currentView();
ICoreWebView2* currentWebView();
// Called when the program asks for a document: the stand-in's script takes it from there.
void setNavigateListener(std::function<void(const std::string& address)> listener);

// Controller creation completes only when the parent window goes (with E_ABORT).
void holdControllers();

// How many environments the program asked for; the next one fails when `failNext` is set.
int environmentsMade();
void failNextEnvironment();
// CreateWebResourceResponse fails for the next `count` calls.
void failResponses(int count);

Ref<ICoreWebView2Environment> makeEnvironment();

}  // namespace standin

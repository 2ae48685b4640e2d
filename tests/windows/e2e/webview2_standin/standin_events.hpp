#pragma once
// The view's events the stand-in raises, each with its own arguments object, and what the
// program's handler decided.

#include <WebView2.h>

#include <string>

namespace standin {

// True when the handler cancelled the navigation to `uri`.
bool raiseNavigation(ICoreWebView2NavigationStartingEventHandler* handler, ICoreWebView2* view,
                     const std::string& uri);
// True when the handler marked the new window handled.
bool raiseNewWindow(ICoreWebView2NewWindowRequestedEventHandler* handler, ICoreWebView2* view,
                    const std::string& uri);
void raiseProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, ICoreWebView2* view,
                        COREWEBVIEW2_PROCESS_FAILED_KIND kind);

}  // namespace standin

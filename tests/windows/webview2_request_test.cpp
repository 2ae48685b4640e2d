// A request of the web view answered, or not, through WebView2's event arguments: never into a
// view that is gone, and never let go to the network for want of a response.

#include "shell/win32/webview2_request.hpp"

#include <gtest/gtest.h>

#include "webview2_request_fakes.hpp"

namespace vornika::shell_win32 {
namespace {

using webview2_fakes::Environment;
using webview2_fakes::RequestArgs;

WebResponse ok() { return WebResponse{200, {{"Content-Type", "text/plain"}}, {0x6f, 0x6b}}; }

std::shared_ptr<WebView2Request> requestOf(RequestArgs& args, Environment& environment,
                                           const bool& viewCurrent) {
    return std::make_shared<WebView2Request>(
        ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(&args),
        ComPtr<ICoreWebView2Environment>::share(&environment),
        [&viewCurrent] { return viewCurrent; });
}

// An answer that comes after a dialog, when the view may have been closed or made again.
TEST(WebView2Request, ALateAnswerReachesItsViewOnlyWhileTheViewIsCurrent) {
    for (const bool current : {true, false}) {
        RequestArgs args;
        Environment environment;
        bool viewCurrent = true;
        {
            auto request = requestOf(args, environment, viewCurrent);
            request->handlerReturning();  // the answer waits: the deferral keeps it
            viewCurrent = current;
            request->respond(ok());
        }
        EXPECT_EQ(args.responses, current ? 1 : 0) << (current ? "current" : "gone");
        EXPECT_EQ(args.deferral.completions, current ? 1 : 0) << (current ? "current" : "gone");
        EXPECT_EQ(args.deferral.references, 0u) << "the deferral is let go either way";
    }
}

TEST(WebView2Request, OneLeftUnansweredForAViewThatIsGoneIsDroppedNotRefused) {
    RequestArgs args;
    Environment environment;
    bool viewCurrent = true;
    {
        auto request = requestOf(args, environment, viewCurrent);
        request->handlerReturning();
        viewCurrent = false;
    }
    EXPECT_EQ(args.responses, 0);
    EXPECT_EQ(args.deferral.completions, 0);
}

// Refused with no view to take it: a response where one can be made, else the deferral is held.
TEST(RefuseWebRequest, HoldsTheDeferralWhenNoResponseCanBeSet) {
    struct Case {
        bool responsesFail;
        bool responseRefused;
        bool held;
    };
    for (const Case c :
         {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        RequestArgs args;
        args.responseRefused = c.responseRefused;
        Environment environment;
        environment.responsesFail = c.responsesFail;
        auto held = refuseWebRequest(&args, &environment);
        EXPECT_EQ(static_cast<bool>(held), c.held)
            << "responses fail " << c.responsesFail << ", refused " << c.responseRefused;
        EXPECT_EQ(args.deferral.completions, c.held ? 0 : 1);
        EXPECT_EQ(args.deferralsTaken, 1);
    }
}

}  // namespace
}  // namespace vornika::shell_win32

#pragma once
// One request of a WebView2 view to the program's origin, answered through the view's event
// arguments. WebView2 lets a request whose event ends without a response go on to the network,
// where every *.localhost name is this machine: so every path here ends with a response, the
// shell's or a minimal error of our own.

#include <WebView2.h>

#include <functional>

#include "shell/win32/com_ptr.hpp"
#include "shell/win32/web_engine.hpp"

namespace vornika::shell_win32 {

class WebView2Request final : public WebRequest {
public:
    // `viewCurrent` says whether the view that asked is still the one shown. An answer for a
    // view closed or made again since is dropped: nothing is written into a closed view.
    WebView2Request(ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                    ComPtr<ICoreWebView2Environment> environment,
                    std::function<bool()> viewCurrent);
    // Unanswered at the end: "503 Service Unavailable".
    ~WebView2Request() override;

    std::string uri() const override;
    std::string method() const override;
    std::optional<std::string> header(std::string_view name) const override;
    std::string body(std::size_t limit) const override;
    void respond(const WebResponse& response) override;

    // The event's handler is returning. Without a deferral the answer cannot come later, so a
    // request not answered yet gets a 503 now.
    void handlerReturning();

private:
    bool answer(int status, const WebResponse* response);

    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args_;
    ComPtr<ICoreWebView2Environment> environment_;
    std::function<bool()> viewCurrent_;
    ComPtr<ICoreWebView2WebResourceRequest> request_;
    ComPtr<ICoreWebView2Deferral> deferral_;
    bool answered_ = false;
};

// Answers a request at once with a minimal "503 Service Unavailable", for a request that no view
// can take any more. Where no response can be set, the request's deferral comes back: whoever
// holds it keeps the request from the network, which it would reach once the event ended.
[[nodiscard]] ComPtr<ICoreWebView2Deferral> refuseWebRequest(
    ICoreWebView2WebResourceRequestedEventArgs* args, ICoreWebView2Environment* environment);

}  // namespace vornika::shell_win32

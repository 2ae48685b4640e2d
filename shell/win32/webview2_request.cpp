#include "shell/win32/webview2_request.hpp"

#include <shlwapi.h>

#include <algorithm>
#include <utility>

#include "shell/win32/wide_text.hpp"

namespace vornika::shell_win32 {
namespace {

std::string takeText(CoTaskText&& text) { return text.text ? narrow(text.text) : std::string(); }

const wchar_t* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return L"OK";
        case 400:
            return L"Bad Request";
        case 404:
            return L"Not Found";
        case 500:
            return L"Internal Server Error";
        case 503:
            return L"Service Unavailable";
        default:
            return status < 400 ? L"OK" : L"Error";
    }
}

// A response with no body: what is left when the shell's answer cannot be made.
ComPtr<ICoreWebView2WebResourceResponse> minimalResponse(ICoreWebView2Environment* environment,
                                                         int status) {
    ComPtr<ICoreWebView2WebResourceResponse> made;
    if (environment) {
        environment->CreateWebResourceResponse(nullptr, status, reasonPhrase(status),
                                               L"Content-Type: text/plain\r\n", made.put());
    }
    return made;
}

}  // namespace

WebView2Request::WebView2Request(ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                                 ComPtr<ICoreWebView2Environment> environment,
                                 std::function<bool()> viewCurrent)
    : args_(std::move(args)),
      environment_(std::move(environment)),
      viewCurrent_(std::move(viewCurrent)) {
    args_->get_Request(request_.put());
    if (FAILED(args_->GetDeferral(deferral_.put()))) deferral_ = nullptr;
}

WebView2Request::~WebView2Request() {
    if (!answered_) answer(503, nullptr);
}

std::string WebView2Request::uri() const {
    CoTaskText uri;
    if (request_) request_->get_Uri(&uri.text);
    return takeText(std::move(uri));
}

std::string WebView2Request::method() const {
    CoTaskText method;
    if (request_) request_->get_Method(&method.text);
    return method.text ? narrow(method.text) : "GET";
}

std::optional<std::string> WebView2Request::header(std::string_view name) const {
    ComPtr<ICoreWebView2HttpRequestHeaders> headers;
    if (!request_ || FAILED(request_->get_Headers(headers.put())) || !headers) return std::nullopt;
    const std::wstring wideName = widen(name);
    BOOL present = FALSE;
    if (FAILED(headers->Contains(wideName.c_str(), &present)) || !present) return std::nullopt;
    CoTaskText value;
    if (FAILED(headers->GetHeader(wideName.c_str(), &value.text))) return std::nullopt;
    return takeText(std::move(value));
}

std::string WebView2Request::body(std::size_t limit) const {
    ComPtr<IStream> content;
    if (!request_ || FAILED(request_->get_Content(content.put())) || !content) return {};
    std::string data;
    char chunk[64 * 1024];
    while (data.size() < limit) {
        ULONG read = 0;
        const auto want = static_cast<ULONG>(std::min(sizeof(chunk), limit - data.size()));
        // A stream may give less than asked before its end (S_FALSE with a short count); only a
        // read of nothing ends it. A failed read ends the body where it broke; the channel
        // refuses what it cannot parse.
        if (FAILED(content->Read(chunk, want, &read)) || read == 0) break;
        data.append(chunk, read);
    }
    return data;
}

void WebView2Request::respond(const WebResponse& response) {
    if (answered_) return;
    answer(response.status, &response);
}

void WebView2Request::handlerReturning() {
    if (!deferral_ && !answered_) answer(503, nullptr);
}

bool WebView2Request::answer(int status, const WebResponse* response) {
    answered_ = true;
    // A closed view takes no answer: its deferral is let go, never completed.
    if (!viewCurrent_()) {
        deferral_ = nullptr;
        return false;
    }
    ComPtr<ICoreWebView2WebResourceResponse> made;
    if (response) {
        std::wstring headers;
        for (const auto& [name, value] : response->headers) {
            headers += widen(name) + L": " + widen(value) + L"\r\n";
        }
        auto stream = ComPtr<IStream>::adopt(
            SHCreateMemStream(response->body.data(), static_cast<UINT>(response->body.size())));
        if (!stream ||
            FAILED(environment_->CreateWebResourceResponse(
                stream.get(), status, reasonPhrase(status), headers.c_str(), made.put()))) {
            made = minimalResponse(environment_.get(), 500);
        }
    } else {
        made = minimalResponse(environment_.get(), status);
    }
    // Completing the deferral without a response would send the request to the network; with
    // none to give, it stays pending: the page waits, and no other server ever answers it.
    if (!made || FAILED(args_->put_Response(made.get()))) return false;
    if (deferral_) std::exchange(deferral_, nullptr)->Complete();
    return true;
}

ComPtr<ICoreWebView2Deferral> refuseWebRequest(ICoreWebView2WebResourceRequestedEventArgs* args,
                                               ICoreWebView2Environment* environment) {
    // Taken first: once a response has failed, it is the only thing left that stops the request.
    ComPtr<ICoreWebView2Deferral> deferral;
    if (FAILED(args->GetDeferral(deferral.put()))) deferral = nullptr;
    const auto made = minimalResponse(environment, 503);
    if (!made || FAILED(args->put_Response(made.get()))) return deferral;
    if (deferral) deferral->Complete();
    return nullptr;
}

}  // namespace vornika::shell_win32

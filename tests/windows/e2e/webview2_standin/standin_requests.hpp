#pragma once
// One request of the page to the program, as WebResourceRequested hands it over, and what the
// program answers: the stand-in sends it, waits for the answer however it comes, and reads it.

#include <WebView2.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "webview2_standin/standin_com.hpp"
#include "webview2_standin/standin_filters.hpp"

namespace standin {

struct PageRequest {
    std::string uri;
    std::string method = "GET";
    std::map<std::string, std::string> headers;
    std::string body;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    bool refuseDeferral = false;  // GetDeferral fails for this request
};

struct PageAnswer {
    int status = 0;
    std::string reason;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// The answer, or nothing when the request went on to the network.
using AnswerReady = std::function<void(std::optional<PageAnswer>)>;

// Raises WebResourceRequested for `request` with `handler` when one of `filters` matches it, and
// calls `ready` once it is settled; a request no filter matches goes to the network.
void sendRequest(ICoreWebView2* view, ICoreWebView2WebResourceRequestedEventHandler* handler,
                 const std::vector<RequestFilter>& filters, PageRequest request, AnswerReady ready);

// The answer the environment's CreateWebResourceResponse made for the program.
Ref<ICoreWebView2WebResourceResponse> makeResponse(IStream* content, int status,
                                                   const wchar_t* reason, const wchar_t* headers);

}  // namespace standin

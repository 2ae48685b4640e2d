#include "shell/gtk/scheme_requests.hpp"

#include <glib.h>

#include <memory>
#include <utility>

#include "documents/resolve_document.hpp"

namespace vornika::shell_gtk {

bool isChannelRequest(std::string_view method, std::string_view address, std::string_view origin) {
    if (method != "POST" || !address.starts_with(origin)) return false;
    std::string_view path = address.substr(origin.size());
    path = path.substr(0, path.find_first_of("?#"));
    return path == kRequestPath;
}

WebResponse documentResponse(const ResourceBundle& documents, std::string_view address,
                             std::string_view origin) {
    DocumentResponse document = respondToDocumentRequest(documents, address, origin);
    return WebResponse{document.status, std::move(document.headers), std::move(document.body)};
}

WebResponse channelResponse(const Result<nlohmann::json>& reply) {
    WebResponse response;
    std::string text;
    if (reply) {
        response.headers = {{"Content-Type", "application/json"}};
        // A handler's text that is not valid UTF-8 must not throw here; it is shown mended.
        text = reply.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else {
        response.status = 400;
        response.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
        text = reply.error().message;
    }
    response.body.assign(text.begin(), text.end());
    return response;
}

ReplyFn replyOnMainThread(SchemeRequest request) {
    // The request is only touched, and finally released, on the main thread; copies of the reply
    // function that die on a worker thread find it already answered and empty.
    auto pending = std::make_shared<SchemeRequest>(std::move(request));
    struct Answer {
        std::shared_ptr<SchemeRequest> request;
        WebResponse response;
    };
    return [pending](Result<nlohmann::json> reply) {
        // Always on a later turn of the main loop, even when the reply comes on the main thread.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                const auto& answer = *static_cast<Answer*>(data);
                answer.request->respond(answer.response);
                *answer.request = SchemeRequest();
                return G_SOURCE_REMOVE;
            },
            new Answer{pending, channelResponse(reply)},
            [](gpointer data) { delete static_cast<Answer*>(data); });
    };
}

}  // namespace vornika::shell_gtk

#include "shell/channel_transport.hpp"

#include "documents/origin_address.hpp"
#include "documents/resolve_document.hpp"

namespace vornika {

bool isChannelRequest(std::string_view method, std::string_view address, std::string_view origin) {
    if (method != "POST") return false;
    const auto rest = afterOrigin(address, origin);
    if (!rest) return false;
    return rest->substr(0, rest->find_first_of("?#")) == kRequestPath;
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

}  // namespace vornika

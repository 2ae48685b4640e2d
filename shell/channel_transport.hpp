#pragma once
// The request channel's transport, which the page's bridge script speaks: a POST to
// <origin>/__vornika/request with the body {"name": text, "args": object}. The reply is status 200
// with the JSON answer, or a status of 400 and more with the refusal as plain text. Every other
// request to the program's origin is a document from the compiled-in bundle.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/resource_bundle.hpp"
#include "support/result.hpp"

namespace vornika {

struct WebResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

inline constexpr std::string_view kRequestPath = "/__vornika/request";

bool isChannelRequest(std::string_view method, std::string_view address, std::string_view origin);

WebResponse documentResponse(const ResourceBundle& documents, std::string_view address,
                             std::string_view origin);

WebResponse channelResponse(const Result<nlohmann::json>& reply);

}  // namespace vornika

#pragma once
// What the program's own scheme answers: documents from the compiled-in bundle, and the request
// channel at one fixed address.
//
// The channel's transport, which the page's bridge script speaks: a POST to
// <origin>/__vornika/request with the body {"name": text, "args": object}. The reply is status 200
// with the JSON answer, or a status of 400 and more with the refusal as plain text.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "documents/resource_bundle.hpp"
#include "shell/service.hpp"
#include "shell/gtk/web_engine.hpp"
#include "support/result.hpp"

namespace vornika::shell_gtk {

inline constexpr std::string_view kRequestPath = "/__vornika/request";

bool isChannelRequest(std::string_view method, std::string_view address, std::string_view origin);

WebResponse documentResponse(const ResourceBundle& documents, std::string_view address,
                             std::string_view origin);

WebResponse channelResponse(const Result<nlohmann::json>& reply);

// A reply function that may be called from any thread; it answers `request` on the main thread.
ReplyFn replyOnMainThread(SchemeRequest request);

}  // namespace vornika::shell_gtk

#include "shell/wx/scheme_requests.hpp"

#include <wx/app.h>

#include <memory>
#include <utility>

namespace vornika::shell_wx {

ReplyFn replyOnMainThread(SchemeRequest request) {
    // The request is only touched, and finally released, on the main thread; copies of the reply
    // function that die on a worker thread find it already answered and empty.
    auto pending = std::make_shared<SchemeRequest>(std::move(request));
    return [pending](Result<nlohmann::json> reply) {
        wxTheApp->CallAfter([pending, response = channelResponse(reply)] {
            pending->respond(response);
            *pending = SchemeRequest();
        });
    };
}

}  // namespace vornika::shell_wx

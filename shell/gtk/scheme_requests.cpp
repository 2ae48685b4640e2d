#include "shell/gtk/scheme_requests.hpp"

#include <glib.h>

#include <memory>
#include <utility>

namespace vornika::shell_gtk {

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

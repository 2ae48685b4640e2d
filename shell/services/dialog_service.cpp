#include "shell/services/dialog_service.hpp"

#include <utility>

#include "shell/services/dialog_request.hpp"

namespace vornika {

DialogService::DialogService(std::string defaultTitle, std::unique_ptr<DialogPresenter> presenter)
    : defaultTitle_(std::move(defaultTitle)), presenter_(std::move(presenter)) {}

bool DialogService::handle(DesktopShell&, const ServiceRequest& request, ReplyFn reply) {
    if (request.command != "message") return false;

    auto details = parseDialogRequest(request.args, defaultTitle_);
    if (!details) {
        reply(Error{"invalid message dialog request: " + details.error().message});
        return true;
    }
    // The presenter returns at once; the reply waits for the user, never the caller.
    presenter_->present(
        std::move(details).value(), request.window,
        [reply = std::move(reply)](bool pressed) { reply(nlohmann::json(pressed)); });
    return true;
}

}  // namespace vornika

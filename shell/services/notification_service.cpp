#include "shell/services/notification_service.hpp"

#include <utility>

#include "shell/services/notification_request.hpp"

namespace vornika {

NotificationService::NotificationService(std::string defaultTitle,
                                         std::shared_ptr<Notifier> notifier,
                                         NotificationQueueOptions queueOptions)
    : defaultTitle_(std::move(defaultTitle)),
      notifier_(notifier),
      queue_(std::move(notifier), queueOptions) {}

bool NotificationService::handle(DesktopShell&, const ServiceRequest& request, ReplyFn reply) {
    if (request.command == "notify") {
        auto notification = parseNotifyRequest(request.args, defaultTitle_);
        if (!notification) {
            reply(Error{"invalid notify request: " + notification.error().message});
            return true;
        }
        if (auto reason = notifier_->cannotNotify()) {
            reply(Error{"no notification can be shown: " + *reason});
            return true;
        }
        queue_.push(std::move(notification).value());
        reply(nlohmann::json(nullptr));
        return true;
    }
    // The desktop host never asks the user: permission is always given.
    if (request.command == "request_permission") {
        reply(nlohmann::json("granted"));
        return true;
    }
    if (request.command == "is_permission_granted") {
        reply(nlohmann::json(true));
        return true;
    }
    return false;
}

}  // namespace vornika

#pragma once
// "plugin:notification|notify", "|request_permission" and "|is_permission_granted". Every
// request is answered at once; notifications are shown in the background and their fate never
// reaches the page.

#include <memory>
#include <string>

#include "shell/service.hpp"
#include "shell/services/notification_queue.hpp"
#include "shell/services/notifier.hpp"

namespace vornika {

class NotificationService final : public Service {
public:
    // `defaultTitle` is the product name, the summary of a notification given no title.
    NotificationService(std::string defaultTitle, std::shared_ptr<Notifier> notifier,
                        NotificationQueueOptions queueOptions = {});

    std::string_view family() const override { return "notification"; }
    bool handle(DesktopShell& shell, const ServiceRequest& request, ReplyFn reply) override;
    // Connects to the notification server on the worker, ahead of the first notification.
    void start() override { queue_.start(); }

    const NotificationQueue& queue() const { return queue_; }

private:
    std::string defaultTitle_;
    std::shared_ptr<const Notifier> notifier_;
    NotificationQueue queue_;
};

}  // namespace vornika

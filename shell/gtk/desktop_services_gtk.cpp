#include "config/app_context.hpp"
#include "shell/gtk/gtk_dialog_presenter.hpp"
#include "shell/gtk/libnotify_notifier.hpp"
#include "shell/services/desktop_services.hpp"
#include "shell/services/dialog_service.hpp"
#include "shell/services/notification_service.hpp"

namespace vornika {

std::unique_ptr<Service> makeDialogService(const AppContext& context) {
    return std::make_unique<DialogService>(context.package.name,
                                           std::make_unique<GtkDialogPresenter>());
}

std::unique_ptr<Service> makeNotificationService(const AppContext& context) {
    const std::string productName = context.config.productName.value_or(context.package.name);
    return std::make_unique<NotificationService>(
        productName, std::make_shared<LibnotifyNotifier>(productName, context.config.identifier));
}

}  // namespace vornika

#include "config/app_context.hpp"
#include "shell/services/desktop_services.hpp"
#include "shell/services/dialog_service.hpp"
#include "shell/services/notification_service.hpp"
#include "shell/win32/notification_identity.hpp"
#include "shell/win32/task_dialog_presenter.hpp"
#include "shell/win32/toast_notifier.hpp"

namespace vornika {

std::unique_ptr<Service> makeDialogService(const AppContext& context) {
    return std::make_unique<DialogService>(context.package.name,
                                           std::make_unique<shell_win32::TaskDialogPresenter>());
}

std::unique_ptr<Service> makeNotificationService(const AppContext& context) {
    const std::string productName = context.config.productName.value_or(context.package.name);
    return std::make_unique<NotificationService>(
        productName,
        std::make_shared<shell_win32::ToastNotifier>(
            shell_win32::notificationIdentityOfThisProgram(context.config.identifier)));
}

}  // namespace vornika

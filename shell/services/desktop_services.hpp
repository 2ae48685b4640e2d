#pragma once
// The message-dialog and desktop-notification services as start-up registers them, wired to the
// real desktop: GTK dialogs and libnotify.

#include <memory>

#include "shell/service.hpp"

namespace vornika {

struct AppContext;

std::unique_ptr<Service> makeDialogService(const AppContext& context);
std::unique_ptr<Service> makeNotificationService(const AppContext& context);

}  // namespace vornika

#pragma once
// The message-dialog and desktop-notification services as start-up registers them, wired to the
// platform's desktop by its backend: GTK dialogs and libnotify (gtk/desktop_services_gtk.cpp),
// task dialogs and toasts (win32/desktop_services_win32.cpp).

#include <memory>

#include "shell/service.hpp"

namespace vornika {

struct AppContext;

std::unique_ptr<Service> makeDialogService(const AppContext& context);
std::unique_ptr<Service> makeNotificationService(const AppContext& context);

}  // namespace vornika

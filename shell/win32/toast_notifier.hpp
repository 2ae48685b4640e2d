#pragma once
// Notifications as toasts of the Windows notification centre, raised through WinRT on the
// notification queue's worker. Whatever fails stays here: the request was answered long before.

#include <optional>
#include <string>

#include "shell/services/notifier.hpp"

namespace vornika::shell_win32 {

class ToastNotifier final : public Notifier {
public:
    // `identity` (see notification_identity.hpp) is nothing when the program's folder is
    // unknown; then no toast is raised at all, and notify requests fail.
    explicit ToastNotifier(std::optional<std::string> identity);

    void prepare() override;
    void show(const Notification& notification) override;
    std::optional<std::string> cannotNotify() const override;

private:
    std::optional<std::wstring> identity_;
};

}  // namespace vornika::shell_win32

#pragma once
// Desktop notifications through the session bus's notification server (libnotify).

#include <memory>
#include <optional>
#include <string>

#include "shell/services/notifier.hpp"

namespace vornika {

class LibnotifyNotifier final : public Notifier {
public:
    // `appName` is the name the server shows; `desktopEntry` names the program's desktop entry,
    // the identity under which the server files its notifications.
    LibnotifyNotifier(std::string appName, std::string desktopEntry);
    ~LibnotifyNotifier() override;
    LibnotifyNotifier(const LibnotifyNotifier&) = delete;
    LibnotifyNotifier& operator=(const LibnotifyNotifier&) = delete;

    // Blocking D-Bus calls; to be called from one thread only.
    void show(const Notification& notification) override;
    void prepare() override;

private:
    struct Glib;
    std::string appName_;
    std::string desktopEntry_;
    std::unique_ptr<Glib> glib_;
    std::optional<bool> bodyMarkup_;  // asked of the server once it has answered
};

}  // namespace vornika

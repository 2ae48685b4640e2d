#pragma once
// The seam between the desktop-notification service and the system's notification facility.

#include <optional>
#include <string>

namespace vornika {

struct Notification {
    std::string summary;
    std::optional<std::string> body;
    friend bool operator==(const Notification&, const Notification&) = default;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Hands one notification to the system. May block (a slow or absent server), so it is only
    // ever called from the notification queue's worker; failures stay inside.
    virtual void show(const Notification& notification) = 0;
    // Sets up whatever the first show() would otherwise set up (a bus connection), so that the
    // first notification is not late. Called once on the worker, before any show().
    virtual void prepare() {}
    // Why no notification can be raised at all, known before any is tried (on Windows: the
    // program's own folder, which gives its identity, cannot be found). A notify request then
    // fails rather than being answered as if it had been handed on. Any thread.
    virtual std::optional<std::string> cannotNotify() const { return std::nullopt; }
};

}  // namespace vornika

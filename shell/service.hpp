#pragma once
// A host service reached through "plugin:" + family + "|" + command requests.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/desktop_shell.hpp"
#include "support/result.hpp"

namespace vornika {

// Settles the page's promise: a value resolves it, an Error rejects it with the text.
// May be called later and from any thread; the shell carries the reply to the page.
using ReplyFn = std::function<void(Result<nlohmann::json>)>;

struct ServiceRequest {
    std::string command;      // the part after "|", e.g. "message"
    nlohmann::json args;      // always a JSON object
    std::string windowLabel;  // the window that sent it
    std::optional<WindowHandle> window;
};

class Service {
public:
    virtual ~Service() = default;
    virtual std::string_view family() const = 0;  // e.g. "dialog"
    // False when the service does not offer this command; `reply` is then not called.
    virtual bool handle(DesktopShell& shell, const ServiceRequest& request, ReplyFn reply) = 0;
    // Called once on the main thread when the shell has been built. Start-up makes services
    // earlier, but nothing of theirs may run before this: connections to the desktop and
    // background work begin here (or, lazily, at the first request).
    virtual void start() {}
};

}  // namespace vornika

#pragma once
// Checks, parses and dispatches the interface's requests: "plugin:" names through the permission
// table to a service, "wait_for_wake" to the shell's wake notices, every other name to the
// program's command handler.

#include <optional>
#include <string>
#include <string_view>

#include "shell/registrations.hpp"
#include "shell/service.hpp"
#include "shell/wake_notices.hpp"

namespace vornika {

struct AppContext;

struct RequestSource {
    std::string windowLabel;
    std::string webviewLabel;
    std::optional<WindowHandle> window;
    // The address of the document that sent the request, as the web view reports it.
    std::string documentAddress;
};

inline constexpr std::size_t kMaxRequestBytes = 1024 * 1024;

class RequestChannel {
public:
    // `wakeNotices` is the shell's own; it must outlive the channel.
    RequestChannel(const AppContext& context, Registrations& registrations,
                   std::string documentOrigin, WakeNotices& wakeNotices);

    // `message` is the raw text the page sent: {"name": text, "args": object}. `reply` is called
    // exactly once, now or later.
    void receive(DesktopShell& shell, std::string_view message, const RequestSource& source,
                 ReplyFn reply);

private:
    const AppContext& context_;
    Registrations& registrations_;
    std::string documentOrigin_;
    WakeNotices& wakeNotices_;
};

}  // namespace vornika

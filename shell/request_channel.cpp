#include "shell/request_channel.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

#include "config/app_context.hpp"
#include "documents/origin_address.hpp"

namespace vornika {
namespace {

constexpr std::string_view kServicePrefix = "plugin:";

Error notFound(std::string_view name) {
    return Error{"Command " + std::string(name) + " not found"};
}

Error notAllowed(std::string_view name) {
    return Error{"Command " + std::string(name) + " not allowed by ACL"};
}

// Guarantees the page's promise is settled exactly once, whatever a handler does.
ReplyFn once(ReplyFn reply) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    return [done, reply = std::move(reply)](Result<nlohmann::json> result) {
        if (!done->exchange(true)) reply(std::move(result));
    };
}

struct ParsedRequest {
    std::string name;
    nlohmann::json args;
};

Result<ParsedRequest> parse(std::string_view message) {
    if (message.size() > kMaxRequestBytes) {
        return Error{"request refused: larger than " + std::to_string(kMaxRequestBytes) + " bytes"};
    }
    nlohmann::json body = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
    if (body.is_discarded()) return Error{"request refused: not valid JSON"};
    if (!body.is_object()) return Error{"request refused: not a JSON object"};
    const auto name = body.find("name");
    if (name == body.end()) return Error{"request refused: no command name"};
    if (!name->is_string()) return Error{"request refused: the command name is not a text"};
    nlohmann::json args = nlohmann::json::object();
    if (const auto found = body.find("args"); found != body.end() && !found->is_null()) {
        if (!found->is_object()) return Error{"request refused: args is not a JSON object"};
        args = std::move(*found);
    }
    return ParsedRequest{name->get<std::string>(), std::move(args)};
}

}  // namespace

RequestChannel::RequestChannel(const AppContext& context, Registrations& registrations,
                               std::string documentOrigin, WakeNotices& wakeNotices)
    : context_(context),
      registrations_(registrations),
      documentOrigin_(std::move(documentOrigin)),
      wakeNotices_(wakeNotices) {}

void RequestChannel::receive(DesktopShell& shell, std::string_view message,
                             const RequestSource& source, ReplyFn reply) {
    reply = once(std::move(reply));
    auto parsed = parse(message);
    if (!parsed) return reply(parsed.error());
    const std::string& name = parsed->name;

    // Every request must come from a document the program served itself, its own commands
    // included: a foreign page in the web view must not reach the host at all.
    const bool local = isUnderOrigin(source.documentAddress, documentOrigin_);
    if (!local) return reply(notAllowed(name));

    try {
        if (name.starts_with(kServicePrefix)) {
            const RequestOrigin origin{local, source.documentAddress};
            if (isCommandPermitted(context_.permissions, name, source.windowLabel,
                                   source.webviewLabel, origin)
                    .empty()) {
                return reply(notAllowed(name));
            }
            const std::string_view qualified = std::string_view(name).substr(kServicePrefix.size());
            const auto bar = qualified.find('|');
            if (bar == std::string_view::npos) return reply(notFound(name));
            const std::string_view family = qualified.substr(0, bar);
            for (auto& service : registrations_.services) {
                if (service->family() != family) continue;
                ServiceRequest request{std::string(qualified.substr(bar + 1)),
                                       std::move(parsed->args), source.windowLabel, source.window};
                if (service->handle(shell, request, reply)) return;
                break;
            }
            return reply(notFound(name));
        }
        // The one command whose reply may wait: its state is the shell's, not a handler's.
        if (name == kWaitForWake) return wakeNotices_.wait(parsed->args, source.windowLabel, reply);
        if (registrations_.commands) {
            if (auto answer = registrations_.commands(name, parsed->args)) {
                return reply(std::move(*answer));
            }
        }
        reply(notFound(name));
    } catch (const std::exception& e) {
        // A handler that throws must not take the host down; the page learns why.
        reply(Error{"Command " + name + " failed: " + e.what()});
    }
}

}  // namespace vornika

#include "shell/services/notification_request.hpp"

#include <string>

#include "shell/services/text_field.hpp"

namespace vornika {
namespace {

// A field that is not a text is left out, as the page-side object would show nothing for it.
Result<std::optional<std::string>> textIfGiven(const nlohmann::json& options,
                                               std::string_view field, std::size_t maxBytes) {
    const auto found = options.find(field);
    if (found == options.end() || !found->is_string()) return std::optional<std::string>{};
    auto text = checkedText("options." + std::string(field), *found, maxBytes);
    if (!text) return text.error();
    return std::optional<std::string>{std::move(text).value()};
}

}  // namespace

Result<Notification> parseNotifyRequest(const nlohmann::json& args, std::string_view defaultTitle) {
    const auto options = args.is_object() ? args.find("options") : args.end();
    if (!args.is_object() || options == args.end()) return Error{"`options` is required"};
    if (!options->is_object()) {
        return Error{"`options` must be a record, not " + describeType(*options)};
    }
    auto title = textIfGiven(*options, "title", kMaxNotificationTitleBytes);
    if (!title) return title.error();
    auto body = textIfGiven(*options, "body", kMaxNotificationBodyBytes);
    if (!body) return body.error();
    return Notification{
        .summary = title->value_or(std::string(defaultTitle)),
        .body = std::move(body).value(),
    };
}

}  // namespace vornika

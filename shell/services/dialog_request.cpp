#include "shell/services/dialog_request.hpp"

#include <algorithm>
#include <cctype>

#include "shell/services/text_field.hpp"

namespace vornika {
namespace {

bool equalsIgnoringCase(std::string_view text, std::string_view lowerWord) {
    return std::ranges::equal(text, lowerWord, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

DialogIcon iconForKind(const std::optional<std::string>& kind) {
    if (!kind) return DialogIcon::Information;
    if (equalsIgnoringCase(*kind, "warning")) return DialogIcon::Warning;
    if (equalsIgnoringCase(*kind, "error")) return DialogIcon::Error;
    return DialogIcon::Information;
}

}  // namespace

Result<DialogSpec> parseDialogRequest(const nlohmann::json& args, std::string_view defaultTitle) {
    if (!args.is_object()) return Error{"dialog arguments must be a record"};

    auto message = requiredText(args, "message", kMaxDialogMessageBytes);
    if (!message) return message.error();
    auto title = optionalText(args, "title", kMaxDialogTitleBytes);
    if (!title) return title.error();
    auto kind = optionalText(args, "kind", kMaxDialogKindBytes);
    if (!kind) return kind.error();
    auto button = optionalText(args, "okButtonLabel", kMaxDialogButtonBytes);
    if (!button) return button.error();
    if (*button && (*button)->empty()) return Error{"`okButtonLabel` must not be empty"};

    return DialogSpec{
        .title = title->value_or(std::string(defaultTitle)),
        .message = std::move(message).value(),
        .icon = iconForKind(*kind),
        .okButtonLabel = std::move(button).value(),
    };
}

}  // namespace vornika

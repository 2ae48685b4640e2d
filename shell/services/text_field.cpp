#include "shell/services/text_field.hpp"

#include <cstdint>

namespace vornika {
namespace {

// Walks the UTF-8 sequence once: the first fault found, or nothing when the text is clean.
std::optional<std::string> textFault(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return "is not valid UTF-8";
        }
        if (i + length > text.size()) return "is not valid UTF-8";
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return "is not valid UTF-8";
            code = (code << 6) | (next & 0x3F);
        }
        static constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return "is not valid UTF-8";
        }
        const bool allowedControl = code == '\t' || code == '\n' || code == '\r';
        if ((code < 0x20 && !allowedControl) || (code >= 0x7F && code <= 0x9F)) {
            return "contains a control character";
        }
        i += length;
    }
    return std::nullopt;
}

}  // namespace

std::string describeType(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            return "a text";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::object:
            return "a record";
        default:
            return "an unsupported value";
    }
}

Result<std::string> checkedText(std::string_view field, const nlohmann::json& value,
                                std::size_t maxBytes) {
    const std::string name(field);
    if (!value.is_string())
        return Error{"`" + name + "` must be a text, not " + describeType(value)};
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() > maxBytes) {
        return Error{"`" + name + "` is too long: " + std::to_string(text.size()) +
                     " bytes, at most " + std::to_string(maxBytes) + " allowed"};
    }
    if (auto fault = textFault(text)) return Error{"`" + name + "` " + *fault};
    return text;
}

Result<std::optional<std::string>> optionalText(const nlohmann::json& record,
                                                std::string_view field, std::size_t maxBytes) {
    const auto found = record.find(field);
    if (found == record.end() || found->is_null()) return std::optional<std::string>{};
    auto text = checkedText(field, *found, maxBytes);
    if (!text) return text.error();
    return std::optional<std::string>{std::move(text).value()};
}

Result<std::string> requiredText(const nlohmann::json& record, std::string_view field,
                                 std::size_t maxBytes) {
    const auto found = record.find(field);
    if (found == record.end() || found->is_null()) {
        return Error{"`" + std::string(field) + "` is required"};
    }
    return checkedText(field, *found, maxBytes);
}

}  // namespace vornika

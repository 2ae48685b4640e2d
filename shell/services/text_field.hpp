#pragma once
// Reads the optional and required text fields of a request's argument record, refusing what
// cannot be shown as plain text: wrong types, invalid UTF-8, control characters other than tab,
// newline and carriage return, and texts longer than the caller's limit.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace vornika {

// The text itself, or an Error naming `field` and the fault.
Result<std::string> checkedText(std::string_view field, const nlohmann::json& value,
                                std::size_t maxBytes);

// An absent or null field gives nothing; any other value must pass checkedText.
Result<std::optional<std::string>> optionalText(const nlohmann::json& record,
                                                std::string_view field, std::size_t maxBytes);

// Like optionalText, but absence is an Error too.
Result<std::string> requiredText(const nlohmann::json& record, std::string_view field,
                                 std::size_t maxBytes);

// A short name of the JSON type for error texts: "a number", "a record", ...
std::string describeType(const nlohmann::json& value);

}  // namespace vornika

#pragma once
// Which addresses belong to the program's own document origin. The request channel, the view's
// navigation gate and the document lookup all ask this one question.

#include <optional>
#include <string_view>

namespace vornika {

// The part of `address` after `origin` (its path, query and fragment) when the address is
// `origin` itself or `origin` followed by "/", "?" or "#"; nothing for any other address.
// The comparison is exact, as the engine writes its addresses: "vornika://localhost.evil",
// "vornika://localhost@evil", "vornika://localhost:1", "vornika://localhost\evil" and
// "vornika://LOCALHOST" are not ours, and no address is under an empty origin.
std::optional<std::string_view> afterOrigin(std::string_view address, std::string_view origin);

inline bool isUnderOrigin(std::string_view address, std::string_view origin) {
    return afterOrigin(address, origin).has_value();
}

}  // namespace vornika

#include "documents/origin_address.hpp"

namespace vornika {

std::optional<std::string_view> afterOrigin(std::string_view address, std::string_view origin) {
    if (origin.empty() || !address.starts_with(origin)) return std::nullopt;
    const std::string_view rest = address.substr(origin.size());
    // Only these end the authority; any other character (".", "@", ":", "\", a letter) makes
    // the address name another host, port or user.
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') {
        return std::nullopt;
    }
    return rest;
}

}  // namespace vornika

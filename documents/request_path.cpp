#include "documents/request_path.hpp"

#include "documents/utf8_repair.hpp"

namespace vornika {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path after our origin; any other address, including one that merely starts with the
// same text ("vornika://localhost.example/"), names no path of ours.
std::string_view pathAfterOrigin(std::string_view address, std::string_view origin) {
    if (!address.starts_with(origin)) return {};
    const std::string_view rest = address.substr(origin.size());
    if (!rest.empty() && rest.front() != '/') return {};
    return rest;
}

}  // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string documentPath(std::string_view address, std::string_view origin) {
    if (const auto cut = address.find_first_of("?#"); cut != std::string_view::npos) {
        address = address.substr(0, cut);
    }
    std::string_view path = pathAfterOrigin(address, origin);
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = repairUtf8(percentDecode(path));
    if (decoded.empty()) return "index.html";
    if (decoded.front() == '/') decoded.erase(0, 1);
    return decoded;
}

}  // namespace vornika

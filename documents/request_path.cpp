/*
 * Turns a request address into the relative path used for lookup. The order of steps matters:
 * query and fragment are cut while the text is still encoded, so an escaped "%3F" stays part of
 * the name, and UTF-8 is repaired after decoding, because decoding can produce invalid bytes.
 */
#include "documents/request_path.hpp"

#include "documents/origin_address.hpp"
#include "documents/utf8_repair.hpp"

namespace vornika {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For "%41" the digits give 4 * 16 + 1 = 65, which is 'A'. Decoded output is not scanned
        // again, so "%2541" becomes "%41".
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
    // Any other address, including one that merely starts with the same text
    // ("vornika://localhost.example/"), names no path of ours.
    std::string_view path = afterOrigin(address, origin).value_or(std::string_view());
    if (const auto cut = path.find_first_of("?#"); cut != std::string_view::npos) {
        path = path.substr(0, cut);
    }
    // The bare root "/" becomes empty here and so ends as "index.html".
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = repairUtf8(percentDecode(path));
    if (decoded.empty()) return "index.html";
    if (decoded.front() == '/') decoded.erase(0, 1);
    return decoded;
}

}  // namespace vornika

#pragma once
// Which addresses belong to the program's own document origin.

#include <string_view>

namespace vornika::shell_gtk {

// True for `origin` itself and for addresses of documents under it. "vornika://localhost.evil",
// "vornika://localhost@evil" and "vornika://localhost:1" are other origins.
inline bool isUnderOrigin(std::string_view address, std::string_view origin) {
    if (origin.empty() || !address.starts_with(origin)) return false;
    if (address.size() == origin.size()) return true;
    const char next = address[origin.size()];
    return next == '/' || next == '?' || next == '#';
}

}  // namespace vornika::shell_gtk

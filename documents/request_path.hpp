#pragma once
// The document path that a request address names, before any lookup.

#include <string>
#include <string_view>

namespace vornika {

// Query and fragment cut, the part after `origin` (empty for any other origin), one trailing
// "/" removed, percent-decoded and read as UTF-8; then "index.html" if empty, else without
// one leading "/". Fallbacks and content types work from this path.
std::string documentPath(std::string_view address, std::string_view origin);

// "%" and two hexadecimal digits become that byte; any other "%" stays as it is.
std::string percentDecode(std::string_view text);

}  // namespace vornika

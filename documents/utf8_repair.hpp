#pragma once
// Reading bytes as UTF-8 the way a browser does: each invalid sequence becomes U+FFFD.

#include <string>
#include <string_view>

namespace vornika {

// Valid UTF-8 comes back unchanged; each maximal invalid subpart (a truncated sequence, a
// stray continuation byte, an overlong form, a surrogate, a byte that never starts a
// sequence) is replaced by one U+FFFD.
std::string repairUtf8(std::string_view bytes);

}  // namespace vornika

#pragma once
// The XML document of a toast: the title as its heading, the body as its text, no image, the
// short display time and no sound. Plain text functions, so they build and are tested anywhere.

#include <optional>
#include <string>
#include <string_view>

namespace vornika::shell_win32 {

// `text` as XML 1.0 character data that reads back as written: bytes that are not UTF-8 become
// U+FFFD, the characters XML cannot hold at all (C0 controls other than tab, newline and
// carriage return; U+FFFE and U+FFFF) are dropped, and the markup characters < > & " ' as well
// as carriage return are written as references.
std::string xmlText(std::string_view text);

// A body that is absent or empty gives a toast with its heading alone.
std::string toastXml(std::string_view title, std::optional<std::string_view> body);

}  // namespace vornika::shell_win32

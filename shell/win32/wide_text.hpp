#pragma once
// UTF-8, the program's text everywhere, to and from the UTF-16 of the Windows API.

#include <string>
#include <string_view>

namespace vornika::shell_win32 {

// Invalid UTF-8 comes out as U+FFFD, never as nothing.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// A menu item's or button's label that shows as written: "&" would otherwise mark the next
// letter as the access key.
std::wstring widenLabel(std::string_view utf8);

}  // namespace vornika::shell_win32

#pragma once
// The content type a served document is sent with.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vornika {

// ".svg" paths first, then the bytes' signature, then the path's extension; "text/html" when
// nothing else tells.
std::string_view contentTypeFor(std::string_view path, std::span<const std::uint8_t> bytes);

// The type that the leading bytes prove, if any. Never "text/plain": any bytes could be text,
// so that is left to the extension.
std::optional<std::string_view> sniffContentType(std::span<const std::uint8_t> bytes);

// By the text after the path's last "." (the whole path without one), ASCII case ignored.
std::string_view contentTypeForExtension(std::string_view path);

}  // namespace vornika

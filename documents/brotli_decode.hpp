#pragma once
// Decompression of one complete Brotli stream.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vornika {

// Nothing when the bytes are not exactly one complete, valid stream (truncated, corrupt or
// followed by stray bytes).
std::optional<std::vector<std::uint8_t>> decompressBrotli(std::span<const std::uint8_t> compressed);

}  // namespace vornika

#pragma once
// Compression of a document into one complete Brotli stream, as the bundle stores it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vornika::tools {

inline constexpr int kBundleWindowBits = 22;
inline constexpr int kBundleQuality = 11;

// Best compression with a 2^22-byte window; nothing only if the encoder cannot be set up.
std::optional<std::vector<std::uint8_t>> compressBrotli(std::span<const std::uint8_t> bytes);

}  // namespace vornika::tools

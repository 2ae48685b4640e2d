#pragma once

#include <cstdint>
#include <span>

#include "support/result.hpp"
#include "tools/image_embed/decoded_image.hpp"

namespace vornika::tools {

// Decodes a whole PNG held in memory to straight 8-bit RGBA, whatever its colour type.
Result<DecodedImage> decodePng(std::span<const std::uint8_t> file);

}  // namespace vornika::tools

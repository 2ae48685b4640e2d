#pragma once

#include <string>
#include <string_view>

#include "tools/image_embed/decoded_image.hpp"

namespace vornika::tools {

// C++ source that defines `vornika::<function>()` returning the pixels as an RgbaImage over a
// constant array. The array is one string literal: quick to compile, even at 400 kB.
std::string pixelSource(const DecodedImage& image, std::string_view function,
                        std::string_view origin);

}  // namespace vornika::tools

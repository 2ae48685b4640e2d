#pragma once
// A picture decoded to 8-bit RGBA, rows top to bottom, alpha not premultiplied.

#include <cstdint>
#include <vector>

namespace vornika::tools {

struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

}  // namespace vornika::tools

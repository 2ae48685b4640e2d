#pragma once

#include <cstdint>
#include <span>

namespace vornika {

// Rows top to bottom, pixels left to right, 4 bytes each (R, G, B, A), alpha not premultiplied.
// The pixels are constant data of the program and are borrowed, never copied.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> pixels;
};

}  // namespace vornika

#pragma once
// The tray picture at the size the notification area draws icons, so that Windows need not
// shrink a 320-pixel picture itself (it picks every n-th pixel, which frays thin lines).

#include <cstdint>
#include <vector>

#include "config/rgba_image.hpp"

namespace vornika::shell_win32 {

// Each output pixel is the area-weighted mean of the input pixels it covers, taken with the
// colours weighted by their alpha so that fully transparent pixels lend no colour to the edges.
// Rows top to bottom, RGBA, not premultiplied. An empty input or size gives nothing.
std::vector<std::uint8_t> scaledRgba(const RgbaImage& image, std::uint32_t width,
                                     std::uint32_t height);

}  // namespace vornika::shell_win32

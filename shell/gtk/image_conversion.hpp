#pragma once
// The program's RGBA pictures as the toolkit's images.

#include <wx/icon.h>

#include "config/rgba_image.hpp"
#include "support/result.hpp"

namespace vornika::shell_gtk {

// Fails when the image is empty or its pixel count does not match its size.
Result<wxIcon> toIcon(const RgbaImage& image);

}  // namespace vornika::shell_gtk

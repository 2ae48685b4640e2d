#pragma once
// The program's RGBA pictures as the toolkit's images.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "config/rgba_image.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "support/result.hpp"

namespace vornika::shell_gtk {

// Refers to the image's pixels, which the program never frees. Fails when the image is empty or its
// pixel count does not match its size.
Result<GObjectPtr<GdkPixbuf>> toPixbuf(const RgbaImage& image);

}  // namespace vornika::shell_gtk

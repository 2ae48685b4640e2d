#include "shell/gtk/image_conversion.hpp"

#include <string>

namespace vornika::shell_gtk {

Result<GObjectPtr<GdkPixbuf>> toPixbuf(const RgbaImage& image) {
    const std::size_t count = std::size_t{image.width} * image.height;
    if (count == 0 || image.pixels.size() != count * 4) {
        return Error{"image is empty or its pixel count does not match " +
                     std::to_string(image.width) + " x " + std::to_string(image.height)};
    }
    // Both keep rows top-down as straight (not premultiplied) RGBA bytes, and the pixels are
    // constant data of the program: the image refers to them instead of copying 400 KB.
    GBytes* bytes = g_bytes_new_static(image.pixels.data(), image.pixels.size());
    const int width = static_cast<int>(image.width);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, width,
                                                  static_cast<int>(image.height), width * 4);
    g_bytes_unref(bytes);
    return GObjectPtr<GdkPixbuf>(pixbuf);
}

}  // namespace vornika::shell_gtk

#include "shell/gtk/image_conversion.hpp"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <string>

namespace vornika::shell_gtk {

Result<wxIcon> toIcon(const RgbaImage& image) {
    const std::size_t count = std::size_t{image.width} * image.height;
    if (count == 0 || image.pixels.size() != count * 4) {
        return Error{"icon image is empty or its pixel count does not match " +
                     std::to_string(image.width) + " x " + std::to_string(image.height)};
    }
    wxImage picture(static_cast<int>(image.width), static_cast<int>(image.height), false);
    picture.InitAlpha();
    // wxImage keeps colour and alpha in two planes.
    unsigned char* rgb = picture.GetData();
    unsigned char* alpha = picture.GetAlpha();
    for (std::size_t i = 0; i < count; ++i) {
        rgb[i * 3] = image.pixels[i * 4];
        rgb[i * 3 + 1] = image.pixels[i * 4 + 1];
        rgb[i * 3 + 2] = image.pixels[i * 4 + 2];
        alpha[i] = image.pixels[i * 4 + 3];
    }
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(picture));
    return icon;
}

}  // namespace vornika::shell_gtk

#include "shell/win32/icon_handle.hpp"

#include <cstdint>
#include <vector>

namespace vornika::shell_win32 {
namespace {

struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

}  // namespace

Result<UniqueIcon> iconFromRgba(const RgbaImage& image) {
    const std::size_t pixelCount = std::size_t{image.width} * image.height;
    if (image.width == 0 || image.height == 0 || image.pixels.size() != pixelCount * 4) {
        return Error{"the icon's pixels do not fit its size"};
    }
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = static_cast<LONG>(image.width);
    header.bV5Height = -static_cast<LONG>(image.height);  // rows top to bottom, as given
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;

    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    UniqueBitmap colour(CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header),
                                         DIB_RGB_COLORS, &bits, nullptr, 0));
    ReleaseDC(nullptr, screen);
    if (!colour || !bits) return Error{"the icon's bitmap could not be made"};

    // Icons take BGRA with straight alpha.
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const std::uint8_t* in = &image.pixels[i * 4];
        out[i * 4 + 0] = in[2];
        out[i * 4 + 1] = in[1];
        out[i * 4 + 2] = in[0];
        out[i * 4 + 3] = in[3];
    }
    // The alpha channel decides; the mask is only there because an icon must have one.
    UniqueBitmap mask(
        CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr));
    if (!mask) return Error{"the icon's mask could not be made"};

    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour.get();
    info.hbmMask = mask.get();
    UniqueIcon icon(CreateIconIndirect(&info));
    if (!icon) return Error{"the icon could not be made"};
    return icon;
}

}  // namespace vornika::shell_win32

#include "tools/image_embed/decode_png.hpp"

#include <png.h>

#include <cstring>
#include <string>

namespace vornika::tools {

Result<DecodedImage> decodePng(std::span<const std::uint8_t> file) {
    // libpng's simplified interface reports errors in the struct instead of jumping out,
    // so nothing here is skipped by a longjmp.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        return Error{std::string("not a readable PNG: ") + image.message};
    }
    // Far beyond any icon; stops a damaged header from asking for gigabytes.
    constexpr png_uint_32 kMaxSide = 8192;
    if (image.width > kMaxSide || image.height > kMaxSide) {
        std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
        png_image_free(&image);
        return Error{"PNG of " + size + " pixels is larger than an icon can be"};
    }
    image.format = PNG_FORMAT_RGBA;
    DecodedImage out;
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return Error{"PNG data is damaged: " + message};
    }
    return out;
}

}  // namespace vornika::tools

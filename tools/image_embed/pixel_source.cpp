#include "tools/image_embed/pixel_source.hpp"

namespace vornika::tools {

namespace {

constexpr std::size_t kBytesPerLine = 48;

// Printable bytes stay as they are; every other byte becomes a three-digit octal escape,
// which can never run into a following digit.
void appendEscaped(std::string& out, std::uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\' && byte != '?') {
        out += static_cast<char>(byte);
        return;
    }
    out += '\\';
    out += static_cast<char>('0' + ((byte >> 6) & 7));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string pixelSource(const DecodedImage& image, std::string_view function,
                        std::string_view origin) {
    const std::size_t count = image.pixels.size();
    std::string out;
    out.reserve(count * 3 + 512);
    out += "// Generated from ";
    out += origin;
    out += " at build time; do not edit.\n";
    out += "#include \"config/rgba_image.hpp\"\n\nnamespace {\n\n";
    // The literal's terminating zero is one byte more than the pixels.
    out += "const unsigned char kPixels[" + std::to_string(count + 1) + "] =";
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kBytesPerLine == 0) out += "\n    \"";
        appendEscaped(out, image.pixels[i]);
        if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == count) out += '"';
    }
    if (count == 0) out += " \"\"";
    out += ";\n\n}  // namespace\n\nnamespace vornika {\n\n";
    out += "RgbaImage " + std::string(function) + "() {\n";
    out += "    return RgbaImage{" + std::to_string(image.width) + "u, " +
           std::to_string(image.height) + "u, {kPixels, " + std::to_string(count) + "u}};\n";
    out += "}\n\n}  // namespace vornika\n";
    return out;
}

}  // namespace vornika::tools

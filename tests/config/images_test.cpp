#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/app_context.hpp"

namespace vornika {
namespace {

struct Decoded {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decoded here with libpng directly, independent of the build-time tool.
Decoded decodePng(const std::uint8_t* data, std::size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Decoded out;
    if (!png_image_begin_read_from_memory(&image, data, size)) return out;
    image.format = PNG_FORMAT_RGBA;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
    out.width = image.width;
    out.height = image.height;
    return out;
}

std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::vector<std::uint8_t> bytesOf(const RgbaImage& image) {
    return {image.pixels.begin(), image.pixels.end()};
}

TEST(CompiledImages, TrayImageIsTheDecodedIconPng) {
    const RgbaImage tray = trayImage();
    EXPECT_EQ(tray.width, 320u);
    EXPECT_EQ(tray.height, 320u);
    EXPECT_EQ(tray.pixels.size(), 409'600u);

    const auto file = readFile(VORNIKA_SOURCE_DIR "/icons/icon.png");
    const Decoded png = decodePng(file.data(), file.size());
    ASSERT_EQ(png.width, 320u);
    ASSERT_EQ(png.height, 320u);
    EXPECT_TRUE(bytesOf(tray) == png.pixels);
}

TEST(CompiledImages, WindowIconIsTheFirstImageOfTheIconFile) {
    const RgbaImage icon = defaultWindowIcon();
    EXPECT_EQ(icon.width, 16u);
    EXPECT_EQ(icon.height, 16u);
    ASSERT_EQ(icon.pixels.size(), 1'024u);

    // The first directory entry says where its image lies: size at 14, offset at 18.
    const auto file = readFile(VORNIKA_SOURCE_DIR "/icons/icon.ico");
    ASSERT_GE(file.size(), 22u);
    EXPECT_EQ(file[4] | file[5] << 8, 9) << "nine images";
    EXPECT_EQ(file[6], 16) << "the first image is 16 px wide";
    const std::uint32_t size = le32(file, 14);
    const std::uint32_t offset = le32(file, 18);
    ASSERT_LE(std::size_t{offset} + size, file.size());
    const Decoded first = decodePng(file.data() + offset, size);
    ASSERT_EQ(first.width, 16u);
    EXPECT_TRUE(bytesOf(icon) == first.pixels);
}

TEST(CompiledImages, WindowIconCornersAreTransparent) {
    const RgbaImage icon = defaultWindowIcon();
    ASSERT_EQ(icon.pixels.size(), 1'024u);
    const auto alphaAt = [&](std::uint32_t x, std::uint32_t y) {
        return icon.pixels[(y * icon.width + x) * 4 + 3];
    };
    EXPECT_EQ(alphaAt(0, 0), 0);
    EXPECT_EQ(alphaAt(15, 0), 0);
    EXPECT_EQ(alphaAt(0, 15), 0);
    EXPECT_EQ(alphaAt(15, 15), 0);
    EXPECT_EQ(alphaAt(8, 8), 255) << "the middle is the opaque stopwatch";
}

}  // namespace
}  // namespace vornika

#include "shell/win32/tray_icon_image.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vornika::shell_win32 {
namespace {

using Pixels = std::vector<std::uint8_t>;

RgbaImage imageOf(const Pixels& pixels, std::uint32_t width, std::uint32_t height) {
    return RgbaImage{width, height, pixels};
}

TEST(TrayIconImage, AveragesCoveredPixelsWithoutColourFromTransparentOnes) {
    const Pixels quad = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(scaledRgba(imageOf(quad, 2, 2), 1, 1), (Pixels{128, 128, 128, 255}));

    // A clear pixel's blue must not tint the edge of the red one beside it.
    const Pixels edge = {255, 0, 0, 255, 0, 0, 255, 0};
    EXPECT_EQ(scaledRgba(imageOf(edge, 2, 1), 1, 1), (Pixels{255, 0, 0, 128}));
    const Pixels clear = {10, 20, 30, 0, 40, 50, 60, 0};
    EXPECT_EQ(scaledRgba(imageOf(clear, 2, 1), 1, 1), (Pixels{0, 0, 0, 0}));
}

TEST(TrayIconImage, UniformPicturesStayUniformAtAnySize) {
    for (const auto& [from, to] : {std::pair{320u, 16u}, {320u, 24u}, {320u, 20u}, {3u, 7u}}) {
        Pixels pixels;
        for (std::uint32_t i = 0; i < from * from; ++i)
            pixels.insert(pixels.end(), {7, 99, 200, 60});
        const Pixels scaled = scaledRgba(imageOf(pixels, from, from), to, to);
        ASSERT_EQ(scaled.size(), std::size_t{to} * to * 4) << from << " to " << to;
        for (std::size_t i = 0; i < scaled.size(); i += 4) {
            ASSERT_EQ(Pixels(scaled.begin() + i, scaled.begin() + i + 4), (Pixels{7, 99, 200, 60}))
                << from << " to " << to << ", pixel " << i / 4;
        }
    }
}

TEST(TrayIconImage, KeepsWhereThingsAre) {
    // The left half opaque, the right half clear: scaled by 320 to 16 the halves stay halves.
    Pixels pixels;
    for (std::uint32_t y = 0; y < 320; ++y) {
        for (std::uint32_t x = 0; x < 320; ++x) {
            pixels.insert(pixels.end(), {0, 0, 0, static_cast<std::uint8_t>(x < 160 ? 255 : 0)});
        }
    }
    const Pixels scaled = scaledRgba(imageOf(pixels, 320, 320), 16, 16);
    ASSERT_EQ(scaled.size(), 16u * 16u * 4u);
    for (std::size_t x = 0; x < 16; ++x) EXPECT_EQ(scaled[x * 4 + 3], x < 8 ? 255 : 0) << x;
}

TEST(TrayIconImage, NothingForPixelsThatDoNotFitTheSize) {
    const Pixels two = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(scaledRgba(imageOf(two, 3, 1), 1, 1).empty());
    EXPECT_TRUE(scaledRgba(imageOf({}, 0, 0), 1, 1).empty());
    EXPECT_TRUE(scaledRgba(imageOf(two, 2, 1), 0, 1).empty());
}

}  // namespace
}  // namespace vornika::shell_win32

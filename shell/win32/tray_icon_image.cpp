#include "shell/win32/tray_icon_image.hpp"

#include <algorithm>
#include <cmath>

namespace vornika::shell_win32 {
namespace {

// How much of each source pixel along one axis falls into each target pixel.
struct Span {
    std::uint32_t first = 0;
    std::vector<double> weights;  // for first, first + 1, ...; they add up to 1
};

std::vector<Span> spans(std::uint32_t from, std::uint32_t to) {
    std::vector<Span> result(to);
    const double step = static_cast<double>(from) / to;
    for (std::uint32_t i = 0; i < to; ++i) {
        const double begin = i * step;
        const double end = std::min<double>(from, (i + 1) * step);
        Span& span = result[i];
        span.first = static_cast<std::uint32_t>(begin);
        for (std::uint32_t s = span.first; s < from && s < end; ++s) {
            const double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            span.weights.push_back(covered / (end - begin));
        }
    }
    return result;
}

}  // namespace

std::vector<std::uint8_t> scaledRgba(const RgbaImage& image, std::uint32_t width,
                                     std::uint32_t height) {
    const std::size_t sourcePixels = std::size_t{image.width} * image.height;
    if (width == 0 || height == 0 || sourcePixels == 0 || image.pixels.size() != sourcePixels * 4) {
        return {};
    }
    const auto across = spans(image.width, width);
    const auto down = spans(image.height, height);

    std::vector<std::uint8_t> out(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            double sum[4] = {0, 0, 0, 0};  // premultiplied R, G, B, and alpha
            for (std::size_t dy = 0; dy < down[y].weights.size(); ++dy) {
                for (std::size_t dx = 0; dx < across[x].weights.size(); ++dx) {
                    const double weight = down[y].weights[dy] * across[x].weights[dx];
                    const std::size_t at =
                        ((down[y].first + dy) * std::size_t{image.width} + across[x].first + dx) *
                        4;
                    const double alpha = image.pixels[at + 3] * weight;
                    for (int c = 0; c < 3; ++c) sum[c] += image.pixels[at + c] * alpha;
                    sum[3] += alpha;
                }
            }
            std::uint8_t* pixel = &out[(std::size_t{y} * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const double value = sum[3] > 0 ? sum[c] / sum[3] : 0;
                pixel[c] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
            }
            pixel[3] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[3]), 0L, 255L));
        }
    }
    return out;
}

}  // namespace vornika::shell_win32

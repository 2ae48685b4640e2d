// embed-image: turns a PNG, or the first image of an icon file, into C++ source holding its
// decoded RGBA pixels, so that the program never decodes an image at run time.
//
//   vornika_embed_image png|ico-first INPUT OUTPUT.cpp FUNCTION

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tools/image_embed/decode_png.hpp"
#include "tools/image_embed/ico_first_image.hpp"
#include "tools/image_embed/pixel_source.hpp"

namespace {

using namespace vornika;
using namespace vornika::tools;

Result<std::vector<std::uint8_t>> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{"cannot open " + path};
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) return Error{"cannot read " + path};
    return bytes;
}

Result<DecodedImage> decodeFirstIcon(std::span<const std::uint8_t> file) {
    auto entry = firstIconEntry(file);
    if (!entry) return entry.error();
    constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (entry->data.size() < sizeof kPngSignature ||
        !std::equal(std::begin(kPngSignature), std::end(kPngSignature), entry->data.begin())) {
        return Error{"the first icon image is not PNG-compressed; only PNG entries are read"};
    }
    auto image = decodePng(entry->data);
    if (!image) return image.error();
    if (image->width != entry->width || image->height != entry->height) {
        return Error{"the first icon image is " + std::to_string(image->width) + "x" +
                     std::to_string(image->height) + " but the directory says " +
                     std::to_string(entry->width) + "x" + std::to_string(entry->height)};
    }
    return image;
}

Status writeFile(const std::string& path, const std::string& text) {
    // Written beside the target and renamed, so an interrupted run leaves no half file.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) return Error{"cannot write " + temporary};
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        return Error{"cannot rename " + temporary + " to " + path};
    }
    return success();
}

int fail(std::string_view input, const Error& error) {
    std::cerr << "vornika_embed_image: " << input << ": " << error.message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: vornika_embed_image png|ico-first INPUT OUTPUT.cpp FUNCTION\n";
        return 2;
    }
    const std::string_view mode = argv[1];
    const std::string input = argv[2];
    if (mode != "png" && mode != "ico-first") {
        std::cerr << "vornika_embed_image: unknown mode '" << mode << "' (png or ico-first)\n";
        return 2;
    }
    auto file = readFile(input);
    if (!file) return fail(input, file.error());
    auto image = mode == "png" ? decodePng(*file) : decodeFirstIcon(*file);
    if (!image) return fail(input, image.error());
    auto written = writeFile(
        argv[3], pixelSource(*image, argv[4], std::filesystem::path(input).filename().string()));
    if (!written) return fail(input, written.error());
    return 0;
}

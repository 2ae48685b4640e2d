#include "tools/image_embed/ico_first_image.hpp"

#include <string>

namespace vornika::tools {

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

std::uint32_t readLe(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = (value << 8) | bytes[at + i];
    return value;
}

}  // namespace

Result<IconEntry> firstIconEntry(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderSize + kEntrySize) {
        return Error{"too short for an icon file (" + std::to_string(file.size()) + " bytes)"};
    }
    if (readLe(file, 0, 2) != 0 || readLe(file, 2, 2) != 1) {
        return Error{"not an icon file: the header does not say type 1"};
    }
    if (readLe(file, 4, 2) == 0) return Error{"the icon file holds no image"};

    const std::size_t entry = kHeaderSize;
    IconEntry out;
    // A stored 0 stands for 256 pixels.
    out.width = file[entry] == 0 ? 256 : file[entry];
    out.height = file[entry + 1] == 0 ? 256 : file[entry + 1];
    const std::size_t size = readLe(file, entry + 8, 4);
    const std::size_t offset = readLe(file, entry + 12, 4);
    if (offset > file.size() || size > file.size() - offset) {
        return Error{"the first image lies outside the file (offset " + std::to_string(offset) +
                     ", " + std::to_string(size) + " bytes, file " + std::to_string(file.size()) +
                     " bytes)"};
    }
    out.data = file.subspan(offset, size);
    return out;
}

}  // namespace vornika::tools

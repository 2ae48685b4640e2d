#pragma once

#include <cstdint>
#include <span>

#include "support/result.hpp"

namespace vornika::tools {

// Width and height in pixels as the icon file's directory states them.
struct IconEntry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> data;  // the image's bytes inside the file
};

// The first image listed in an icon file (.ico), checked against the file's bounds.
Result<IconEntry> firstIconEntry(std::span<const std::uint8_t> file);

}  // namespace vornika::tools

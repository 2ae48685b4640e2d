#pragma once
// Icons made from the program's RGBA pictures, destroyed with their holder.

#include <windows.h>

#include <memory>
#include <type_traits>

#include "config/rgba_image.hpp"
#include "support/result.hpp"

namespace vornika::shell_win32 {

struct IconDeleter {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// An icon of the picture's own size, its alpha kept (a 32-bit colour bitmap).
Result<UniqueIcon> iconFromRgba(const RgbaImage& image);

}  // namespace vornika::shell_win32

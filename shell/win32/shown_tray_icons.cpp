#include "shell/win32/shown_tray_icons.hpp"

// After windows.h:
#include <shellapi.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace vornika::shell_win32 {
namespace {

struct Shown {
    std::mutex mutex;  // nothing that can fail runs while it is held
    std::vector<std::pair<HWND, UINT>> icons;
};

Shown& shown() {
    static Shown instance;
    return instance;
}

}  // namespace

void noteTrayIconShown(HWND window, UINT id) {
    std::lock_guard lock(shown().mutex);
    if (std::ranges::find(shown().icons, std::pair{window, id}) == shown().icons.end()) {
        shown().icons.emplace_back(window, id);
    }
}

void noteTrayIconGone(HWND window, UINT id) {
    std::lock_guard lock(shown().mutex);
    std::erase(shown().icons, std::pair{window, id});
}

void removeShownTrayIcons() noexcept {
    std::lock_guard lock(shown().mutex);
    for (const auto& [window, id] : shown().icons) {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof(data);
        data.hWnd = window;
        data.uID = id;
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
    shown().icons.clear();
}

}  // namespace vornika::shell_win32

#include "shell/win32/main_thread.hpp"

#include <windows.h>

#include <deque>
#include <mutex>
#include <utility>

#include "shell/win32/plain_window_class.hpp"

namespace vornika::shell_win32 {
namespace {

constexpr UINT kRunPosted = WM_APP + 1;
constexpr wchar_t kClassName[] = L"VornikaMainThreadQueue";

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    HWND window = nullptr;  // message-only, lives as long as the process
};

Queue& queue() {
    static Queue instance;
    return instance;
}

// One message per posted call; each takes the oldest call, so a call that posts another, or
// opens a modal loop that pumps messages, keeps the order.
LRESULT CALLBACK queueProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kRunPosted) return DefWindowProcW(window, message, wParam, lParam);
    std::function<void()> call;
    {
        std::lock_guard lock(queue().mutex);
        if (queue().calls.empty()) return 0;
        call = std::move(queue().calls.front());
        queue().calls.pop_front();
    }
    call();
    return 0;
}

}  // namespace

Status startMainThreadQueue() {
    registerPlainWindowClass(kClassName, queueProc);
    HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) return Error{"the main thread's message window could not be created"};
    std::lock_guard lock(queue().mutex);
    queue().window = window;
    // Calls posted before the window existed get their messages now.
    for (std::size_t i = 0; i < queue().calls.size(); ++i) {
        PostMessageW(window, kRunPosted, 0, 0);
    }
    return success();
}

void postToMainThread(std::function<void()> call) {
    HWND window = nullptr;
    {
        std::lock_guard lock(queue().mutex);
        queue().calls.push_back(std::move(call));
        window = queue().window;
    }
    if (window) PostMessageW(window, kRunPosted, 0, 0);
}

}  // namespace vornika::shell_win32

#include "webview2_standin/standin_loop.hpp"

#include <windows.h>

#include <map>
#include <memory>

namespace standin {
namespace {

constexpr UINT kRun = WM_APP + 1;
HWND sink = nullptr;
std::map<UINT_PTR, std::function<void()>> timers;
UINT_PTR nextTimer = 1;

struct Task {
    std::function<void()> work;
    int turns;
};

LRESULT CALLBACK sinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRun) {
        std::unique_ptr<Task> task(reinterpret_cast<Task*>(lParam));
        if (--task->turns > 0) {
            PostMessageW(window, kRun, 0, reinterpret_cast<LPARAM>(task.release()));
        } else {
            task->work();
        }
        return 0;
    }
    if (message == WM_TIMER) {
        KillTimer(window, wParam);
        const auto found = timers.find(wParam);
        if (found != timers.end()) {
            auto work = std::move(found->second);
            timers.erase(found);
            work();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void startLoop() {
    if (sink) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = sinkProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"WebView2StandInLoop";
    RegisterClassExW(&windowClass);
    sink = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
}

void later(std::function<void()> work, int turns) {
    PostMessageW(sink, kRun, 0, reinterpret_cast<LPARAM>(new Task{std::move(work), turns}));
}

void after(unsigned milliseconds, std::function<void()> work) {
    const UINT_PTR id = nextTimer++;
    timers.emplace(id, std::move(work));
    SetTimer(sink, id, milliseconds, nullptr);
}

}  // namespace standin

#include "webview2_standin/standin_loop.hpp"

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "webview2_standin/standin_rules.hpp"

namespace standin {
namespace {

constexpr UINT kRun = WM_APP + 1;
constexpr UINT kProbe = WM_APP + 2;
HWND sink = nullptr;
std::map<UINT_PTR, std::function<void()>> timers;
UINT_PTR nextTimer = 1;
// The handlers running now, by their probe's number, and the browser's work held meanwhile.
std::map<WPARAM, std::string> running;
WPARAM nextProbe = 1;
std::vector<std::function<void()>> held;

struct Task {
    std::function<void()> work;
    int turns;
};

// The browser's work runs now, or once the handlers running have returned.
void runOrHold(std::function<void()> work) {
    if (running.empty()) {
        work();
    } else {
        held.push_back(std::move(work));
    }
}

LRESULT CALLBACK sinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kProbe) {
        // "If a WebView2 app tries to create a nested message loop or modal UI synchronously
        // within a WebView2 event handler, this approach leads to attempted reentrancy. Such
        // reentrancy isn't supported in WebView2"
        // https://learn.microsoft.com/microsoft-edge/webview2/concepts/threading-model#reentrancy
        const auto found = running.find(wParam);
        rule(found == running.end(), "no nested message loop inside a WebView2 event handler",
             found == running.end() ? std::string() : found->second);
        return 0;
    }
    if (message == kRun) {
        std::unique_ptr<Task> task(reinterpret_cast<Task*>(lParam));
        if (--task->turns > 0) {
            PostMessageW(window, kRun, 0, reinterpret_cast<LPARAM>(task.release()));
        } else {
            runOrHold(std::move(task->work));
        }
        return 0;
    }
    if (message == WM_TIMER) {
        KillTimer(window, wParam);
        const auto found = timers.find(wParam);
        if (found != timers.end()) {
            auto work = std::move(found->second);
            timers.erase(found);
            runOrHold(std::move(work));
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

void deliver(const char* what, const std::function<void()>& invoke) {
    // The probe comes back inside the handler only through a message loop the handler runs.
    const WPARAM probe = nextProbe++;
    running.emplace(probe, what);
    PostMessageW(sink, kProbe, probe, 0);
    invoke();
    running.erase(probe);
    if (running.empty()) {
        for (auto& work : std::exchange(held, {})) later(std::move(work));
    }
}

void after(unsigned milliseconds, std::function<void()> work) {
    const UINT_PTR id = nextTimer++;
    timers.emplace(id, std::move(work));
    SetTimer(sink, id, milliseconds, nullptr);
}

}  // namespace standin

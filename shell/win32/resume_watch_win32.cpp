#include <utility>

#include "shell/win32/plain_window_class.hpp"
#include "shell/win32/resume_watch.hpp"
#include "support/system_function_windows.hpp"

namespace vornika::shell_win32 {
namespace {

constexpr wchar_t kClassName[] = L"VornikaResumeWatch";

// RegisterSuspendResumeNotification and its undoing came with Windows 8.
using RegisterNotification = HPOWERNOTIFY(WINAPI*)(HANDLE, DWORD);
using UnregisterNotification = BOOL(WINAPI*)(HPOWERNOTIFY);

class Win32ResumeWatch final : public ResumeWatch {
public:
    explicit Win32ResumeWatch(std::function<void()> woke) : woke_(std::move(woke)) {}
    ~Win32ResumeWatch() override {
        if (registration_) {
            if (const auto unregister = systemFunction<UnregisterNotification>(
                    L"user32.dll", "UnregisterSuspendResumeNotification")) {
                unregister(registration_);
            }
        }
        if (window_) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            DestroyWindow(window_);
        }
    }

    Status start() {
        registerPlainWindowClass(kClassName, proc);
        // Top-level and never shown: broadcasts pass message-only windows by.
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window_) return Error{"the window for the system's power notices could not be made"};
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        if (const auto registerFor = systemFunction<RegisterNotification>(
                L"user32.dll", "RegisterSuspendResumeNotification")) {
            registration_ = registerFor(window_, DEVICE_NOTIFY_WINDOW_HANDLE);
        }
        return success();
    }

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* watch = reinterpret_cast<Win32ResumeWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message != WM_POWERBROADCAST || !watch) {
            return DefWindowProcW(window, message, wParam, lParam);
        }
        if (watch->notices_.isNewResume(wParam)) watch->woke_();
        return TRUE;
    }

    std::function<void()> woke_;
    ResumeNotices notices_;
    HWND window_ = nullptr;
    HPOWERNOTIFY registration_ = nullptr;
};

}  // namespace

bool ResumeNotices::isNewResume(WPARAM event) {
    switch (event) {
        case PBT_APMSUSPEND:
            resumed_ = false;
            return false;
        // Sent at every resume, the user there or not.
        case PBT_APMRESUMEAUTOMATIC:
            resumed_ = true;
            return true;
        // Follows the automatic one when the user is back: new only where that one was missed.
        case PBT_APMRESUMESUSPEND:
            return !std::exchange(resumed_, true);
        default:
            return false;
    }
}

Result<std::unique_ptr<ResumeWatch>> watchResumes(std::function<void()> woke) {
    auto watch = std::make_unique<Win32ResumeWatch>(std::move(woke));
    if (auto started = watch->start(); !started) return started.error();
    return std::unique_ptr<ResumeWatch>(std::move(watch));
}

}  // namespace vornika::shell_win32

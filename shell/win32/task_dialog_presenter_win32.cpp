#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "shell/win32/task_dialog_presenter.hpp"
#include "shell/win32/wide_text.hpp"

namespace vornika::shell_win32 {
namespace {

using TaskDialogIndirectFn = decltype(&TaskDialogIndirect);

// Only version 6 of the common controls, which the program's manifest asks for, has task
// dialogs; looked up at run time so that their absence is a dialog not shown, not a failed start.
TaskDialogIndirectFn taskDialogIndirect() {
    static const TaskDialogIndirectFn function = [] {
        HMODULE module = LoadLibraryW(L"comctl32.dll");
        FARPROC found = module ? GetProcAddress(module, "TaskDialogIndirect") : nullptr;
        return reinterpret_cast<TaskDialogIndirectFn>(reinterpret_cast<void (*)()>(found));
    }();
    return function;
}

PCWSTR iconFor(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::Warning:
            return TD_WARNING_ICON;
        case DialogIcon::Error:
            return TD_ERROR_ICON;
        case DialogIcon::Information:
            break;
    }
    return TD_INFORMATION_ICON;
}

constexpr auto kClosingGrace = std::chrono::seconds(2);

}  // namespace

TaskDialogSetup::TaskDialogSetup(const DialogSpec& details, HWND owner)
    : title(widen(details.title)), content(widen(details.message)) {
    config.cbSize = sizeof(config);
    config.hwndParent = owner;  // modal to it; centred on the screen, not on it
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = iconFor(details.icon);
    config.pszContent = content.c_str();  // no main instruction: the body is the only text
    if (details.okButtonLabel) {
        buttonCaption = widenLabel(*details.okButtonLabel);
        button.nButtonID = kCaptionedButtonId;
        button.pszButtonText = buttonCaption.c_str();
        config.cButtons = 1;
        config.pButtons = &button;
        config.nDefaultButton = kCaptionedButtonId;
    } else {
        config.dwCommonButtons = TDCBF_OK_BUTTON;
        config.nDefaultButton = IDOK;
    }
}

bool buttonPressed(int answer) { return answer == IDOK || answer == kCaptionedButtonId; }

// What the presenter and its dialogs' threads share: the open dialogs, so that the presenter can
// close them when it goes, and how many threads are still running.
struct TaskDialogPresenter::Dialogs {
    std::mutex mutex;
    std::condition_variable allClosed;
    std::set<HWND> open;
    std::size_t running = 0;
    bool closing = false;

    static HRESULT CALLBACK onEvent(HWND window, UINT event, WPARAM, LPARAM, LONG_PTR data) {
        auto& self = *reinterpret_cast<Dialogs*>(data);
        std::lock_guard lock(self.mutex);
        if (event == TDN_CREATED) {
            self.open.insert(window);
            if (self.closing) PostMessageW(window, WM_CLOSE, 0, 0);
        } else if (event == TDN_DESTROYED) {
            self.open.erase(window);
        }
        return S_OK;
    }

    // On the dialog's own thread; returns once the user has closed it.
    bool show(const DialogSpec& details, HWND owner) {
        const TaskDialogIndirectFn function = taskDialogIndirect();
        if (!function) return false;
        TaskDialogSetup setup(details, owner);
        setup.config.pfCallback = &Dialogs::onEvent;
        setup.config.lpCallbackData = reinterpret_cast<LONG_PTR>(this);
        int answer = 0;
        return SUCCEEDED(function(&setup.config, &answer, nullptr, nullptr)) &&
               buttonPressed(answer);
    }

    void finished() {
        std::lock_guard lock(mutex);
        --running;
        allClosed.notify_all();
    }
};

TaskDialogPresenter::TaskDialogPresenter() : dialogs_(std::make_shared<Dialogs>()) {}

TaskDialogPresenter::~TaskDialogPresenter() {
    std::unique_lock lock(dialogs_->mutex);
    dialogs_->closing = true;
    for (HWND window : dialogs_->open) PostMessageW(window, WM_CLOSE, 0, 0);
    // A thread that outlives the wait still holds the shared state and ends on its own.
    dialogs_->allClosed.wait_for(lock, kClosingGrace, [&] { return dialogs_->running == 0; });
}

void TaskDialogPresenter::present(DialogSpec details, std::optional<WindowHandle> owner,
                                  DialogDone done) {
    const HWND ownerWindow = owner ? reinterpret_cast<HWND>(owner->id) : nullptr;
    {
        std::lock_guard lock(dialogs_->mutex);
        if (dialogs_->closing) return done(false);
        ++dialogs_->running;
    }
    try {
        std::thread([dialogs = dialogs_, details = std::move(details), ownerWindow, done] {
            const bool pressed = dialogs->show(details, ownerWindow);
            done(pressed);
            dialogs->finished();
        }).detach();
    } catch (const std::system_error&) {
        dialogs_->finished();
        done(false);
    }
}

}  // namespace vornika::shell_win32

#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "shell/win32/task_dialog_presenter.hpp"
#include "shell/win32/wide_text.hpp"

namespace vornika::shell_win32 {
namespace {

// Only version 6 of the common controls, which the program's manifest asks for, has task
// dialogs; looked up at run time so that their absence is a dialog not shown, not a failed start.
struct CommonControls {
    decltype(&TaskDialogIndirect) taskDialogIndirect = nullptr;
    decltype(&SetWindowSubclass) setWindowSubclass = nullptr;
    decltype(&RemoveWindowSubclass) removeWindowSubclass = nullptr;
    decltype(&DefSubclassProc) defSubclassProc = nullptr;

    static const CommonControls& get() {
        static const CommonControls loaded = [] {
            CommonControls controls;
            if (HMODULE module = LoadLibraryW(L"comctl32.dll")) {
                controls.find(module, "TaskDialogIndirect", controls.taskDialogIndirect);
                controls.find(module, "SetWindowSubclass", controls.setWindowSubclass);
                controls.find(module, "RemoveWindowSubclass", controls.removeWindowSubclass);
                controls.find(module, "DefSubclassProc", controls.defSubclassProc);
            }
            return controls;
        }();
        return loaded;
    }

    bool canSubclass() const {
        return setWindowSubclass && removeWindowSubclass && defSubclassProc;
    }

private:
    template <class Function>
    static void find(HMODULE module, const char* name, Function& function) {
        function =
            reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    }
};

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
// close them when it goes.
struct TaskDialogPresenter::Dialogs {
    std::mutex mutex;
    std::set<HWND> open;
    bool closing = false;

    // One dialog while it is shown, on its own thread.
    struct Shown {
        Dialogs* dialogs = nullptr;
        bool buttonNotified = false;
    };

    static HRESULT CALLBACK onEvent(HWND window, UINT event, WPARAM, LPARAM, LONG_PTR data) {
        auto& shown = *reinterpret_cast<Shown*>(data);
        const CommonControls& controls = CommonControls::get();
        if (event == TDN_BUTTON_CLICKED) shown.buttonNotified = true;
        if (event == TDN_CREATED && controls.canSubclass()) {
            controls.setWindowSubclass(window, &cancelUnanswered, 0,
                                       reinterpret_cast<DWORD_PTR>(&shown));
        }
        if (event == TDN_DESTROYED && controls.canSubclass()) {
            controls.removeWindowSubclass(window, &cancelUnanswered, 0);
        }
        Dialogs& self = *shown.dialogs;
        std::lock_guard lock(self.mutex);
        if (event == TDN_CREATED) {
            self.open.insert(window);
            if (self.closing) PostMessageW(window, WM_CLOSE, 0, 0);
        } else if (event == TDN_DESTROYED) {
            self.open.erase(window);
        }
        return S_OK;
    }

    // Esc and the close box send IDCANCEL. A task dialog that may be cancelled answers it by
    // notifying TDN_BUTTON_CLICKED and closing; Wine's (8.0) lets it pass unanswered when the
    // dialog has no Cancel button, so a cancellation that nothing answered is carried out here.
    static LRESULT CALLBACK cancelUnanswered(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR data) {
        const CommonControls& controls = CommonControls::get();
        if (message != WM_COMMAND || LOWORD(wParam) != IDCANCEL) {
            return controls.defSubclassProc(window, message, wParam, lParam);
        }
        auto& shown = *reinterpret_cast<Shown*>(data);
        shown.buttonNotified = false;
        const LRESULT result = controls.defSubclassProc(window, message, wParam, lParam);
        if (!shown.buttonNotified) EndDialog(window, IDCANCEL);
        return result;
    }

    // On the dialog's own thread; returns once the user has closed it.
    bool show(const DialogSpec& details, HWND owner) {
        const auto function = CommonControls::get().taskDialogIndirect;
        if (!function) return false;
        TaskDialogSetup setup(details, owner);
        Shown shown{this};
        setup.config.pfCallback = &Dialogs::onEvent;
        setup.config.lpCallbackData = reinterpret_cast<LONG_PTR>(&shown);
        int answer = 0;
        return SUCCEEDED(function(&setup.config, &answer, nullptr, nullptr)) &&
               buttonPressed(answer);
    }
};

TaskDialogPresenter::TaskDialogPresenter() : dialogs_(std::make_shared<Dialogs>()) {}

TaskDialogPresenter::~TaskDialogPresenter() {
    // Not waited for: a dialog's thread may need the main thread (which destroys the presenter)
    // to re-enable the owner window as the dialog closes. Each thread holds what it uses.
    std::lock_guard lock(dialogs_->mutex);
    dialogs_->closing = true;
    for (HWND window : dialogs_->open) PostMessageW(window, WM_CLOSE, 0, 0);
}

void TaskDialogPresenter::present(DialogSpec details, std::optional<WindowHandle> owner,
                                  DialogDone done) {
    const HWND ownerWindow = owner ? reinterpret_cast<HWND>(owner->id) : nullptr;
    {
        std::lock_guard lock(dialogs_->mutex);
        if (dialogs_->closing) return done(false);
    }
    try {
        std::thread([dialogs = dialogs_, details = std::move(details), ownerWindow, done] {
            done(dialogs->show(details, ownerWindow));
        }).detach();
    } catch (const std::system_error&) {
        done(false);
    }
}

}  // namespace vornika::shell_win32

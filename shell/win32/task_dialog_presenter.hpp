#pragma once
// Message dialogs as task dialogs of the common controls, each shown on a thread of its own so
// that neither the main thread nor a worker waits for the user.

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/services/dialog_presenter.hpp"

namespace vornika::shell_win32 {

// The id of a button with the caller's caption; the system's own OK answers IDOK.
inline constexpr int kCaptionedButtonId = 100;

// A task dialog's configuration together with the texts it points into: made in place, never
// copied or moved.
struct TaskDialogSetup {
    std::wstring title;
    std::wstring content;
    std::wstring buttonCaption;
    TASKDIALOG_BUTTON button{};
    TASKDIALOGCONFIG config{};

    TaskDialogSetup(const DialogSpec& details, HWND owner);
    TaskDialogSetup(const TaskDialogSetup&) = delete;
    TaskDialogSetup& operator=(const TaskDialogSetup&) = delete;
};

// Whether TaskDialogIndirect's answer means the dialog's one button was pressed.
bool buttonPressed(int answer);

class TaskDialogPresenter final : public DialogPresenter {
public:
    TaskDialogPresenter();
    // Closes the dialogs still open, as if with Esc.
    ~TaskDialogPresenter() override;
    TaskDialogPresenter(const TaskDialogPresenter&) = delete;
    TaskDialogPresenter& operator=(const TaskDialogPresenter&) = delete;

    // The owner's WindowHandle::id holds its HWND.
    void present(DialogSpec details, std::optional<WindowHandle> owner, DialogDone done) override;

    struct Dialogs;

private:
    std::shared_ptr<Dialogs> dialogs_;
};

}  // namespace vornika::shell_win32

#pragma once
// Message dialogs as GTK dialogs, modal to their owner window but never blocking the main loop:
// present() sets the dialog up and returns, the user's answer comes through its "response".
// Main thread only: present() makes the dialog on the calling thread, and GTK belongs to the main
// thread. Without a display the answer is false, given before present() returns.

#include "shell/services/dialog_presenter.hpp"

namespace vornika {

class GtkDialogPresenter final : public DialogPresenter {
public:
    void present(DialogSpec details, std::optional<WindowHandle> owner, DialogDone done) override;
};

}  // namespace vornika

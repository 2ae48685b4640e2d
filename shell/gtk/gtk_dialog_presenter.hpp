#pragma once
// Message dialogs as GTK dialogs, modal to their owner window but never blocking the main loop:
// present() sets the dialog up and returns, the user's answer comes through its "response".
// Only on the thread that holds the main context (the running main loop's); anywhere else
// present() is a fatal error. Without a display the answer is false, given before it returns.

#include "shell/services/dialog_presenter.hpp"

namespace vornika {

class GtkDialogPresenter final : public DialogPresenter {
public:
    void present(DialogSpec details, std::optional<WindowHandle> owner, DialogDone done) override;
};

}  // namespace vornika

#pragma once
// The seam between the message-dialog service and the toolkit that shows the dialog.

#include <functional>
#include <optional>
#include <string>

#include "shell/desktop_shell.hpp"

namespace vornika {

enum class DialogIcon { Information, Warning, Error };

struct DialogSpec {
    std::string title;
    std::string message;
    DialogIcon icon = DialogIcon::Information;
    std::optional<std::string> okButtonLabel;  // absent: the system's own OK button
    friend bool operator==(const DialogSpec&, const DialogSpec&) = default;
};

// Called exactly once: true when the user pressed the button; false for Esc, the close box, or a
// dialog that could not be shown.
using DialogDone = std::function<void(bool pressed)>;

class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    // Shows one dialog, modal to `owner` when given, and returns at once; `done` comes when the
    // dialog has been closed. Called on the main thread, where the shell hands the services
    // their requests.
    virtual void present(DialogSpec details, std::optional<WindowHandle> owner,
                         DialogDone done) = 0;
};

}  // namespace vornika

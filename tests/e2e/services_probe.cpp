// A stand-in for the program that uses its desktop services one at a time, so that end-to-end
// tests can see what they answer and send. One line on standard output for each step:
//
//   services_probe dialog          shows one message dialog titled "Probe dialog" and says
//                                    ANSWER <true|false> <at-once|later>
//                                  "at-once" when the answer came before present() returned
//   services_probe notify <body>   sends one notification "Probe" with that body, then SENT

#include <gtk/gtk.h>

#include <cstdio>
#include <optional>
#include <string>

#include "shell/gtk/gtk_dialog_presenter.hpp"
#include "shell/gtk/libnotify_notifier.hpp"
#include "support/fatal.hpp"

namespace {

using namespace vornika;

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void showDialog() {
    // Without a display the toolkit stays closed, and the presenter must still answer.
    (void)gtk_init_check(nullptr, nullptr);
    // Held as the program's running loop holds it: dialogs are made on its thread only.
    g_main_context_acquire(nullptr);
    GtkDialogPresenter presenter;
    std::optional<bool> answer;
    bool returned = false;
    presenter.present(DialogSpec{"Probe dialog", "Answer me", DialogIcon::Information, {}},
                      std::nullopt, [&](bool pressed) {
                          answer = pressed;
                          say(std::string("ANSWER ") + (pressed ? "true" : "false") +
                              (returned ? " later" : " at-once"));
                      });
    returned = true;
    while (!answer) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "dialog" && argc == 2) {
        showDialog();
    } else if (mode == "notify" && argc == 3) {
        LibnotifyNotifier notifier("Vornika probe", "com.vornika.app");
        notifier.show(Notification{"Probe", std::string(argv[2])});
        say("SENT");
    } else {
        fatal("usage: services_probe dialog | services_probe notify <body>");
    }
    return 0;
}

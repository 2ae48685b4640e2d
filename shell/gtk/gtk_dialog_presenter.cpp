#include "shell/gtk/gtk_dialog_presenter.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "shell/gtk/window_tag.hpp"
#include "support/fatal.hpp"

namespace vornika {
namespace {

// Tall messages scroll rather than push the dialog off the screen.
constexpr int kMaxMessageHeight = 480;
constexpr int kMessageWidthChars = 60;

// Settles the request once, whichever comes first: a response, or the dialog being destroyed
// some other way (its owner closed, the program ending).
struct Answer {
    DialogDone done;
    void settle(bool pressed) {
        if (!done) return;
        auto call = std::move(done);
        done = nullptr;
        call(pressed);
    }
};

// Null when the owner has closed in the meantime.
GtkWindow* ownerWindow(std::optional<WindowHandle> owner) {
    return owner ? shell_gtk::findTaggedWindow(owner->id) : nullptr;
}

// A modal GTK window blocks input to every window of its window group, by default the whole
// program. The owner and its dialogs get a group of their own: the dialog is modal to its owner
// only, and the program's other windows still answer.
void joinOwnersGroup(GtkWindow* dialog, GtkWindow* owner) {
    if (!gtk_window_has_group(owner)) {
        GtkWindowGroup* group = gtk_window_group_new();
        gtk_window_group_add_window(group, owner);  // the window keeps the group alive
        g_object_unref(group);
    }
    gtk_window_group_add_window(gtk_window_get_group(owner), dialog);
}

const char* iconName(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::Warning:
            return "dialog-warning";
        case DialogIcon::Error:
            return "dialog-error";
        case DialogIcon::Information:
            break;
    }
    return "dialog-information";
}

GtkWidget* messageArea(const DialogSpec& details) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);

    GtkWidget* image = gtk_image_new_from_icon_name(iconName(details.icon), GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);

    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_text(GTK_LABEL(label), details.message.c_str());  // plain text, never markup
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), kMessageWidthChars);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);

    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), TRUE);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller), kMaxMessageHeight);
    gtk_container_add(GTK_CONTAINER(scroller), label);
    gtk_box_pack_start(GTK_BOX(row), scroller, TRUE, TRUE, 0);
    return row;
}

void onResponse(GtkDialog* dialog, gint response, gpointer data) {
    static_cast<Answer*>(data)->settle(response == GTK_RESPONSE_OK);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void releaseAnswer(gpointer data, GClosure*) {
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    answer->settle(false);
}

void open(const DialogSpec& details, std::optional<WindowHandle> owner, DialogDone done) {
    if (gdk_display_get_default() == nullptr) return done(false);  // nowhere to show it

    GtkWidget* dialog = gtk_dialog_new();
    GtkWindow* window = GTK_WINDOW(dialog);
    gtk_window_set_title(window, details.title.c_str());
    gtk_window_set_resizable(window, FALSE);
    if (GtkWindow* ownerShown = ownerWindow(owner)) {
        gtk_window_set_transient_for(window, ownerShown);
        joinOwnersGroup(window, ownerShown);
    }
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);  // the screen's centre, not the owner's

    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))),
                       messageArea(details), TRUE, TRUE, 0);

    // Without a caption of the caller's, the button is GTK's own OK, in the user's language.
    GtkWidget* button = gtk_dialog_add_button(
        GTK_DIALOG(dialog),
        details.okButtonLabel ? details.okButtonLabel->c_str() : g_dgettext("gtk30", "_OK"),
        GTK_RESPONSE_OK);
    if (details.okButtonLabel) gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_grab_focus(button);

    // Esc and the close box give GTK_RESPONSE_DELETE_EVENT.
    g_signal_connect_data(dialog, "response", G_CALLBACK(onResponse), new Answer{std::move(done)},
                          releaseAnswer, GConnectFlags{});
    gtk_widget_show_all(dialog);
}

}  // namespace

void GtkDialogPresenter::present(DialogSpec details, std::optional<WindowHandle> owner,
                                 DialogDone done) {
    // GTK belongs to the thread that runs the main loop; a dialog made anywhere else would race
    // the toolkit, so a caller on the wrong thread is a fault of the program.
    if (!g_main_context_is_owner(g_main_context_default()))
        fatal("a message dialog was asked for outside the main loop's thread");
    open(details, owner, std::move(done));
}

}  // namespace vornika

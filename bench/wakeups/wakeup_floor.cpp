// The wake-up benchmark's floors: the start-up floor's bare web view (same engine settings, same
// 800 x 600 window, the same teal read-out), which either stands still or, with --tick, counts an
// hour down once a second from a page timer re-armed at each step, the least a countdown can do.
// --tick-log also writes one console line a step, as the program's permission check does.
// What the program wakes beyond these is its own. The benchmark hides and shows the window with
// the lines "hide" and "show" on standard input, as the program's tray menu does (the toolkit's
// hide and present), read from the main loop so that no thread is added.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "bench/startup/view_window.hpp"

namespace {

constexpr char kStillPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Floor</title></head>"
    "<body style=\"margin:0;font-family:sans-serif\">"
    "<p style=\"margin:2rem 0;font-size:4.5rem;font-weight:700;line-height:1.5;color:#008080;"
    "text-align:center\">00:00:00</p></body></html>";

// Completed with `const log = true|false;` in front of it.
constexpr char kTickingPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Floor</title></head>"
    "<body style=\"margin:0;font-family:sans-serif\">"
    "<p id=\"t\" style=\"margin:2rem 0;font-size:4.5rem;font-weight:700;line-height:1.5;"
    "color:#008080;text-align:center\">01:00:00</p><script>"
    "let left = 3600;"
    "const two = (n) => String(n).padStart(2, '0');"
    "function tick() {"
    "  left = Math.max(0, left - 1);"
    "  document.getElementById('t').textContent ="
    "    `${two(Math.floor(left / 3600))}:${two(Math.floor(left % 3600 / 60))}:${two(left % 60)}`;"
    "  if (log) console.log('Notification Permission Granted:', true);"
    "  if (left > 0) setTimeout(tick, 1000);"
    "}"
    "setTimeout(tick, 1000);"
    "</script></body></html>";

std::string page = kStillPage;

void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream =
        g_memory_input_stream_new_from_data(page.data(), static_cast<gssize>(page.size()), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.size()),
                                     "text/html");
    g_object_unref(stream);
}

GtkWidget* onlyWindow() {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* window = windows ? GTK_WIDGET(windows->data) : nullptr;
    g_list_free(windows);
    return window;
}

gboolean onCommand(GIOChannel* channel, GIOCondition, gpointer) {
    gchar* line = nullptr;
    gsize length = 0;
    if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        return G_SOURCE_REMOVE;  // no more commands; the window stays as it is
    }
    const std::string_view command(line, length);
    if (GtkWidget* window = onlyWindow()) {
        if (command.starts_with("hide")) gtk_widget_hide(window);
        if (command.starts_with("show")) gtk_window_present(GTK_WINDOW(window));
    }
    g_free(line);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "--tick" || mode == "--tick-log") {
        page = kTickingPage;
        page.replace(page.find("let left"), 0,
                     mode == "--tick-log" ? "const log = true;" : "const log = false;");
    }
    startProgramEngine(argc, argv, "floor", serve);

    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onCommand,
                   nullptr);
    g_io_channel_unref(input);

    showViewWindow("Floor", "floor://localhost/");
    gtk_main();
    return 0;
}

// The engine's own floor for the start-up benchmark: the least GTK 3 + WebKitGTK program that
// shows an 800 x 600 page with the teal 00:00:00 read-out, served from a scheme of its own, with
// the engine settings the program takes (no accelerated compositing, no GL in this process, no
// GPU-buffer renderer, the document-viewer cache). Whatever the program costs beyond this is its
// own: the shell, the tray, the services, the interface.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

#include "bench/startup/view_window.hpp"

namespace {

constexpr char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Floor</title></head>"
    "<body style=\"margin:0;font-family:sans-serif\">"
    "<p style=\"margin:2rem 0;font-size:4.5rem;font-weight:700;line-height:1.5;color:#008080;"
    "text-align:center\">00:00:00</p></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(kPage, std::strlen(kPage), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(kPage)),
                                     "text/html");
    g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
    startProgramEngine(argc, argv, "floor", serve);

    showViewWindow("Floor", "floor://localhost/");
    gtk_main();
    return 0;
}

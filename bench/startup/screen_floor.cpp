// The second floor of the start-up benchmark: the least GTK 3 + WebKitGTK program that does what
// the program must do before its read-out shows. An XEmbed tray icon comes before the window;
// the entry document has an empty root and one module script, and that script builds the teal
// 72 px bold HH:MM:SS read-out and its styles, with the screen's font list. Same engine settings
// as the first floor. What the program costs beyond this is its shell, its services and the rest
// of its screen.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "bench/startup/view_window.hpp"
#include "screen_floor_fonts.hpp"

// GtkStatusIcon is the XEmbed tray icon that the program's X11 tray is made of.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr char kEntry[] =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>Screen floor</title>"
    "<script type=\"module\" crossorigin src=\"/screen.js\"></script></head>"
    "<body><div id=\"root\"></div></body></html>";

std::string screenScript() {
    return std::string("const FONT = '") + kScreenFontList + "';\n" + R"(
const style = document.createElement("style");
style.textContent =
  `html{background:#fff;color:#1a202c;font-family:${FONT};line-height:1.5}body{margin:0}` +
  `.readout{margin-top:5rem;font-size:4.5rem;font-weight:700;line-height:1.5;color:#008080;` +
  `text-align:center;white-space:nowrap}`;
document.head.append(style);
const two = (n) => String(n).padStart(2, "0");
const seconds = 0;
const readout = document.createElement("p");
readout.className = "readout";
readout.textContent =
  `${two(Math.floor(seconds / 3600))}:${two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;
document.getElementById("root").replaceChildren(readout);
)";
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    static const std::string script = screenScript();
    const bool isScript = g_str_equal(webkit_uri_scheme_request_get_path(request), "/screen.js");
    const std::string& body = isScript ? script : std::string(kEntry);
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()),
                                     isScript ? "text/javascript" : "text/html");
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    WebKitWebContext* context = startProgramEngine(argc, argv, "floor", serve);
    // Secure and CORS-enabled, as the program's scheme is, so that the module script loads.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");

    // The tray icon first, as the program makes it: a plain teal square.
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 32);
    gdk_pixbuf_fill(picture, 0x008080ff);
    GtkStatusIcon* tray = gtk_status_icon_new_from_pixbuf(picture);
    g_object_unref(picture);

    showViewWindow("Screen floor", "floor://localhost/");
    gtk_main();
    g_object_unref(tray);
    return 0;
}

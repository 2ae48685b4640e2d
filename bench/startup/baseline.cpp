// A yardstick for the start-up benchmark: the plainest GTK 3 + WebKitGTK program that shows the
// program's entry document from a custom scheme, with the web view's default settings. It serves
// the same compiled-in documents, so that the comparison measures the shell and not the page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "bench/startup/view_window.hpp"
#include "documents/resolve_document.hpp"

namespace {

constexpr char kScheme[] = "baseline";
constexpr char kOrigin[] = "baseline://localhost";

void serve(WebKitURISchemeRequest* request, gpointer) {
    const vornika::ResourceBundle documents(vornika::interfaceDocuments());
    const auto response = vornika::respondToDocumentRequest(
        documents, webkit_uri_scheme_request_get_uri(request), kOrigin);
    std::string type = "text/html";
    for (const auto& [name, value] : response.headers) {
        if (name == "Content-Type") type = value;
    }
    GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(response.body.size()),
                                     type.c_str());
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, kScheme, serve, nullptr, nullptr);
    // Without this the entry document's module script, which has the crossorigin attribute,
    // does not load.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(
        webkit_web_context_get_security_manager(context), kScheme);

    showViewWindow("Baseline", (std::string(kOrigin) + "/index.html").c_str());
    gtk_main();
    return 0;
}

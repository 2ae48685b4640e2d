#pragma once
// What the start-up benchmark's own programs share: the engine settings the program takes, and
// the 800 x 600 window whose web view loads the first document.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Before gtk_init and before any thread starts, as the program writes them: no GL in this
// process, no accelerated compositing, no GPU-buffer renderer.
inline void takeProgramDrawingSettings() {
    g_setenv("GDK_GL", "disable", TRUE);
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", TRUE);
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);
    g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null", TRUE);
}

// The toolkit started and the engine set up as the program sets it up for its own documents:
// the drawing settings above, the document-viewer cache, and `scheme` served by `serve`.
inline WebKitWebContext* startProgramEngine(int& argc, char**& argv, const char* scheme,
                                            WebKitURISchemeRequestCallback serve) {
    takeProgramDrawingSettings();
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(context, scheme, serve, nullptr, nullptr);
    return context;
}

// Shows the window; the caller runs gtk_main. Closing the window ends it.
inline void showViewWindow(const char* title, const char* address) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
    gtk_widget_show_all(window);
}

#pragma once
// The small surface the shell needs from the platform's web engine. Only web_engine_webkitgtk.cpp
// speaks WebKitGTK; another engine (WebView2 on Windows) would replace that one file.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/channel_transport.hpp"

namespace vornika::shell_gtk {

// The engine's own view object: a WebKitWebView, which is a GtkWidget.
using NativeView = void*;

// One request of a web view to the program's own scheme. A cheap shared handle: copies refer to
// the same request, which stays alive until the last copy is gone. Main thread only.
class SchemeRequest {
public:
    SchemeRequest() = default;
    explicit SchemeRequest(void* engineRequest);  // takes a new reference
    SchemeRequest(const SchemeRequest& other);
    SchemeRequest(SchemeRequest&& other) noexcept;
    SchemeRequest& operator=(SchemeRequest other) noexcept;
    ~SchemeRequest();

    explicit operator bool() const { return request_ != nullptr; }
    std::string uri() const;
    std::string method() const;
    std::optional<std::string> header(std::string_view name) const;
    NativeView view() const;

    // Reads the request body asynchronously and calls `done` on the main thread with at most
    // `limit` bytes; a longer body is cut at `limit`, so a caller that wants to refuse oversize
    // bodies asks for one byte more than it accepts.
    void readBody(std::size_t limit, std::function<void(std::string)> done) const;

    // Answers the request; later calls, and calls on any copy, do nothing.
    void respond(const WebResponse& response) const;

private:
    void* request_ = nullptr;
};

using SchemeHandler = std::function<void(const SchemeRequest&)>;

struct EngineSettings {
    std::string identifier;  // names the per-user folders of the browsing data
    std::string scheme;      // the program's own scheme, e.g. "vornika"
    SchemeHandler handler;   // every request to that scheme, on the main thread
};

// Once, before the first web view exists.
void prepareWebEngine(const EngineSettings& settings);

// Says why a view's content process ended: "it crashed", "it ran out of memory".
using WebProcessLostFn = std::function<void(const std::string& why)>;

struct ViewSettings {
    std::string origin;  // the only origin the view may show, e.g. "vornika://localhost"
    std::string documentStartScript;  // runs before the document's own scripts, top frame only
    bool zoomHotkeysEnabled = false;
    bool dragDropEnabled = true;  // drops go to the shell, never to the document
    // The view's content process ended under it (killed, crashed, or ended by the engine after
    // its page stopped responding): the view shows nothing until it loads a document again.
    // Main thread.
    WebProcessLostFn onWebProcessLost;
};

// A new view of the default context, not yet placed in a window (a floating reference, taken
// by the container it is added to).
NativeView createWebView();

// Once per view, right after it is created and before its first load.
void configureWebView(NativeView view, const ViewSettings& settings);

void loadAddress(NativeView view, const std::string& address);

std::string currentAddress(NativeView view);

}  // namespace vornika::shell_gtk

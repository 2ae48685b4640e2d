#pragma once
// The small surface the shell needs from a web engine: a view inside a window, and the view's
// requests to the program's own origin handed to the shell to answer. vornika.exe has WebView2
// behind it, and the Windows end-to-end tests a stand-in WebView2 runtime behind that.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/channel_transport.hpp"
#include "support/result.hpp"

namespace vornika::shell_win32 {

// One request of a view to the program's origin. Main thread only.
class WebRequest {
public:
    virtual ~WebRequest() = default;
    virtual std::string uri() const = 0;
    virtual std::string method() const = 0;
    virtual std::optional<std::string> header(std::string_view name) const = 0;
    // At most `limit` bytes of the body; a longer body is cut at `limit`.
    virtual std::string body(std::size_t limit) const = 0;
    // The first answer counts. A request whose last reference goes unanswered is answered
    // "503 Service Unavailable": never left to go on to the network.
    virtual void respond(const WebResponse& response) = 0;
};

class WebView {
public:
    virtual ~WebView() = default;
    // The view fills `bounds`, given in its parent's client coordinates.
    virtual void resize(const RECT& bounds) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void focus() = 0;
    // The parent window moved on the screen (the view's place in it did not change).
    virtual void parentMoved() = 0;
    // The address of the document it shows.
    virtual std::string currentAddress() const = 0;
};

using WebRequestHandler =
    std::function<void(const WebView& view, std::shared_ptr<WebRequest> request)>;

struct ViewSettings {
    std::string label;                // of the window it shows in, named in notices
    std::string origin;               // the only origin the view may show
    std::string address;              // the first document
    std::string documentStartScript;  // runs before the document's own scripts, top frame only
    bool zoomHotkeysEnabled = false;
    bool dragDropEnabled = true;  // drops go to the shell, never to the document
};

class WebEngine {
public:
    virtual ~WebEngine() = default;
    // The view may finish being made later, in the event loop; until then it keeps what it is
    // told and applies it when ready. A view that fails then ends the program (status 101); one
    // whose window closes first is simply never shown.
    virtual Result<std::unique_ptr<WebView>> createView(HWND parent,
                                                        const ViewSettings& settings) = 0;
};

struct EngineSettings {
    std::string identifier;     // names the per-user folder of the browsing data
    WebRequestHandler handler;  // every request to the program's origin, on the main thread
};

// The engine this program is linked with.
Result<std::unique_ptr<WebEngine>> makeWebEngine(EngineSettings settings);

}  // namespace vornika::shell_win32

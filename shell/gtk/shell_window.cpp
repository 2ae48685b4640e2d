#include "shell/gtk/shell_window.hpp"

#include <wx/math.h>

namespace vornika::shell_gtk {
namespace {

long frameStyle(const WindowEntry& entry) {
    long style = wxDEFAULT_FRAME_STYLE;
    if (!entry.resizable) style &= ~wxRESIZE_BORDER;
    if (!entry.maximizable) style &= ~wxMAXIMIZE_BOX;
    if (!entry.minimizable) style &= ~wxMINIMIZE_BOX;
    if (!entry.closable) style &= ~wxCLOSE_BOX;
    if (!entry.decorations) style = (style & ~(wxCAPTION | wxSYSTEM_MENU)) | wxBORDER_NONE;
    if (entry.alwaysOnTop) style |= wxSTAY_ON_TOP;
    if (entry.skipTaskbar) style |= wxFRAME_NO_TASKBAR;
    return style;
}

wxSize logicalSize(const wxWindow& window, double width, double height) {
    return window.FromDIP(wxSize(wxRound(width), wxRound(height)));
}

}  // namespace

void setContentSize(wxFrame& frame, double width, double height) {
    frame.SetClientSize(logicalSize(frame, width, height));
}

Result<ShellWindow> createShellWindow(const WindowEntry& entry, const std::optional<wxIcon>& icon,
                                      const ViewSettings& settings, const std::string& address) {
    const wxPoint position =
        (entry.x && entry.y) ? wxPoint(wxRound(*entry.x), wxRound(*entry.y)) : wxDefaultPosition;
    // The toolkit owns top-level windows and deletes them when they are destroyed.
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(entry.title), position,
                              wxDefaultSize, frameStyle(entry));
    if (icon) frame->SetIcon(*icon);

    // The view starts on a blank page, so that it is configured before its first real load.
    wxWebView* view = wxWebView::New(frame, wxID_ANY);
    if (!view || !view->GetNativeBackend()) {
        frame->Destroy();
        return Error{"could not create the web view of window " + entry.label};
    }
    configureWebView(view->GetNativeBackend(), settings);

    setContentSize(*frame, entry.width, entry.height);
    if (entry.minWidth && entry.minHeight) {
        frame->SetMinClientSize(logicalSize(*frame, *entry.minWidth, *entry.minHeight));
    }
    if (entry.maxWidth && entry.maxHeight) {
        frame->SetMaxClientSize(logicalSize(*frame, *entry.maxWidth, *entry.maxHeight));
    }
    if (entry.center) frame->Centre();
    if (entry.maximized) frame->Maximize();

    view->LoadURL(wxString::FromUTF8(address));
    if (entry.visible) {
        if (entry.focus) {
            frame->Show();
            frame->Raise();
            view->SetFocus();
        } else {
            frame->ShowWithoutActivating();
        }
        if (entry.fullscreen) frame->ShowFullScreen(true);
    }
    return ShellWindow{frame, view};
}

}  // namespace vornika::shell_gtk

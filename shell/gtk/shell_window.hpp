#pragma once
// A top-level window showing one web view, made from a window entry of the configuration.

#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/webview.h>

#include <optional>
#include <string>

#include "config/app_config.hpp"
#include "shell/gtk/web_engine.hpp"
#include "support/result.hpp"

namespace vornika::shell_gtk {

// Both are owned by the toolkit: the frame by the list of top-level windows, the view by the
// frame. They live until the user closes the window.
struct ShellWindow {
    wxFrame* frame = nullptr;
    wxWebView* view = nullptr;
};

Result<ShellWindow> createShellWindow(const WindowEntry& entry, const std::optional<wxIcon>& icon,
                                      const ViewSettings& settings, const std::string& address);

// The window's content area at `width` x `height` logical units, scaled by the display.
void setContentSize(wxFrame& frame, double width, double height);

}  // namespace vornika::shell_gtk

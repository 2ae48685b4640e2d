#pragma once
// A top-level window showing one web view, made from a window entry of the configuration.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "config/app_config.hpp"
#include "config/rgba_image.hpp"
#include "shell/win32/icon_handle.hpp"
#include "shell/win32/web_engine.hpp"
#include "support/result.hpp"

namespace vornika::shell_win32 {

class ShellWindow {
public:
    // `onDestroyed` runs once with this object, when the window is gone (closed by the user or
    // destroyed by the system); it may delete the object.
    static Result<std::unique_ptr<ShellWindow>> create(
        const WindowEntry& entry, const std::optional<RgbaImage>& smallIcon, WebEngine& engine,
        const ViewSettings& settings, std::function<void(const ShellWindow*)> onDestroyed);
    ~ShellWindow();
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;

    HWND handle() const { return window_; }
    const WebView& view() const { return *view_; }

    void show();
    void hide();
    // The content area at `width` x `height` logical pixels, scaled by the window's DPI; a
    // maximised window is restored first.
    void setContentSize(double width, double height);
    // To the foreground with the keyboard focus in the view, as far as Windows lets a program.
    void focus();

private:
    explicit ShellWindow(std::function<void(const ShellWindow*)> onDestroyed);
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void fitView();

    HWND window_ = nullptr;
    std::unique_ptr<WebView> view_;
    UniqueIcon smallIcon_;
    UniqueIcon bigIcon_;
    std::function<void(const ShellWindow*)> onDestroyed_;
};

}  // namespace vornika::shell_win32

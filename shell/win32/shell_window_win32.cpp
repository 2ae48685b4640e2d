#include "shell/win32/shell_window_win32.hpp"

#include <cmath>
#include <utility>

#include "shell/win32/background_pacing.hpp"
#include "shell/win32/title_bar_theme.hpp"
#include "shell/win32/wide_text.hpp"

namespace vornika::shell_win32 {
namespace {

constexpr wchar_t kClassName[] = L"VornikaWindow";
// The program's icon group in the program file's resources.
constexpr WORD kProgramIconResource = 32512;
constexpr double kLogicalDpi = USER_DEFAULT_SCREEN_DPI;

DWORD windowStyle(const WindowEntry& entry) {
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    if (!entry.resizable) style &= ~WS_THICKFRAME;
    if (!entry.maximizable) style &= ~WS_MAXIMIZEBOX;
    if (!entry.minimizable) style &= ~WS_MINIMIZEBOX;
    if (!entry.decorations) style = WS_POPUP | WS_CLIPCHILDREN;
    return style;
}

DWORD windowExStyle(const WindowEntry& entry) {
    DWORD style = 0;
    if (entry.alwaysOnTop) style |= WS_EX_TOPMOST;
    if (entry.skipTaskbar) style |= WS_EX_TOOLWINDOW;
    return style;
}

bool registerWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

int scaled(double logical, UINT dpi) {
    return static_cast<int>(std::lround(logical * dpi / kLogicalDpi));
}

// The taskbar's icon at the system's size for this DPI, from the program file's icon group.
UniqueIcon programIcon(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    const int size = GetSystemMetricsForDpi(SM_CXICON, dpi);
    return UniqueIcon(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                                    MAKEINTRESOURCEW(kProgramIconResource),
                                                    IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace

ShellWindow::ShellWindow(std::function<void(const ShellWindow*)> onDestroyed)
    : onDestroyed_(std::move(onDestroyed)) {}

ShellWindow::~ShellWindow() {
    onDestroyed_ = nullptr;  // being deleted already: nothing to tell
    view_.reset();
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

Result<std::unique_ptr<ShellWindow>> ShellWindow::create(
    const WindowEntry& entry, const std::optional<RgbaImage>& smallIcon, WebEngine& engine,
    const ViewSettings& settings, std::function<void(const ShellWindow*)> onDestroyed) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registerWindowClass(instance, &ShellWindow::windowProc))
        return Error{"the window class could not be registered"};
    std::unique_ptr<ShellWindow> shell(new ShellWindow(std::move(onDestroyed)));

    const int x = entry.x ? static_cast<int>(std::lround(*entry.x)) : CW_USEDEFAULT;
    const int y = entry.y ? static_cast<int>(std::lround(*entry.y)) : CW_USEDEFAULT;
    const DWORD style = windowStyle(entry);
    HWND window =
        CreateWindowExW(windowExStyle(entry), kClassName, widen(entry.title).c_str(), style, x, y,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, shell.get());
    if (!window) {
        return Error{"window " + entry.label + " could not be created (error " +
                     std::to_string(GetLastError()) + ")"};
    }
    if (!entry.closable) EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_GRAYED);

    if (smallIcon) {
        auto icon = iconFromRgba(*smallIcon);
        if (!icon) return Error{"window icon: " + icon.error().message};
        shell->smallIcon_ = std::move(*icon);
        SendMessageW(window, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(shell->smallIcon_.get()));
    }
    shell->bigIcon_ = programIcon(window);
    if (shell->bigIcon_) {
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(shell->bigIcon_.get()));
    }
    followSystemTheme(window);
    shell->setContentSize(entry.width, entry.height);

    auto view = engine.createView(window, settings);
    if (!view) return view.error();
    shell->view_ = std::move(*view);
    shell->fitView();

    if (entry.maximized) ShowWindow(window, SW_MAXIMIZE);
    if (entry.visible) {
        ShowWindow(window, entry.focus ? SW_SHOW : SW_SHOWNOACTIVATE);
        if (entry.focus) shell->focus();
    } else {
        shell->view_->setVisible(kViewVisibleWhileHidden);
    }
    return shell;
}

void ShellWindow::show() { ShowWindow(window_, SW_SHOW); }

void ShellWindow::hide() { ShowWindow(window_, SW_HIDE); }

void ShellWindow::setContentSize(double width, double height) {
    if (IsZoomed(window_)) {
        // Restoring shows the window; one that was hidden stays hidden.
        const bool visible = IsWindowVisible(window_) != FALSE;
        ShowWindow(window_, SW_RESTORE);
        if (!visible) ShowWindow(window_, SW_HIDE);
    }
    const UINT dpi = GetDpiForWindow(window_);
    RECT frame{0, 0, scaled(width, dpi), scaled(height, dpi)};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
    AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
    const int frameWidth = frame.right - frame.left;
    const int frameHeight = frame.bottom - frame.top;
    if (IsIconic(window_)) {
        // A minimised window's own size is its icon's: the size it comes back at is its
        // restored place, and it comes back at that size, not maximised.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        if (!GetWindowPlacement(window_, &placement)) return;
        placement.rcNormalPosition.right = placement.rcNormalPosition.left + frameWidth;
        placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + frameHeight;
        placement.flags &= ~static_cast<UINT>(WPF_RESTORETOMAXIMIZED);
        placement.showCmd = IsWindowVisible(window_) ? SW_SHOWMINNOACTIVE : SW_HIDE;
        SetWindowPlacement(window_, &placement);
        return;
    }
    SetWindowPos(window_, nullptr, 0, 0, frameWidth, frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShellWindow::focus() {
    if (!IsWindowVisible(window_) || IsIconic(window_)) return;
    // Windows hands the foreground only to the process the user last gave input to (a click on
    // the program's tray icon counts), or to one such a process allowed; otherwise the call
    // fails and the taskbar button flashes instead. The view takes the keyboard focus either way.
    if (GetForegroundWindow() != window_) SetForegroundWindow(window_);
    view_->focus();
}

void ShellWindow::fitView() {
    if (!view_) return;
    RECT client{};
    GetClientRect(window_, &client);
    view_->resize(client);
}

LRESULT CALLBACK ShellWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The window's first message: from here on it reaches its ShellWindow.
        auto* creating = static_cast<ShellWindow*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        creating->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
    }
    auto* shell = reinterpret_cast<ShellWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!shell) return DefWindowProcW(window, message, wParam, lParam);
    return shell->handle(message, wParam, lParam);
}

LRESULT ShellWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            // A minimised window is as hidden as one taken off the screen: its view goes into
            // the background state too, and comes back when the window is restored.
            if (!view_) return 0;
            if (wParam == SIZE_MINIMIZED) {
                view_->setVisible(kViewVisibleWhileHidden);
            } else {
                if (IsWindowVisible(window_)) view_->setVisible(true);
                fitView();
            }
            return 0;
        case WM_SHOWWINDOW:
            // However the window is shown or hidden (the tray's menu, a click on its icon, the
            // system), the view follows; a window shown minimised stays in the background.
            if (view_) {
                view_->setVisible(wParam && !IsIconic(window_) ? true : kViewVisibleWhileHidden);
            }
            break;
        case WM_MOVE:
            if (view_) view_->parentMoved();
            return 0;
        case WM_SETFOCUS:
            // Activation by the user (a click, Alt+Tab) hands the keys on to the document.
            if (view_) view_->focus();
            return 0;
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SETTINGCHANGE:
            if (isThemeChange(lParam)) followSystemTheme(window_);
            break;
        case WM_NCDESTROY: {
            // The last message: this object may be deleted by the call below.
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = nullptr;
            if (auto done = std::exchange(onDestroyed_, nullptr)) done(this);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace vornika::shell_win32

// Notification-area icons through Shell_NotifyIconW, version 4. Each icon has a hidden top-level
// window of its own for the area's callback messages, its menu's commands and TaskbarCreated,
// which Explorer broadcasts to top-level windows only when it starts again.

#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/win32/icon_handle.hpp"
#include "shell/win32/shown_tray_icons.hpp"
#include "shell/win32/tray_icon.hpp"
#include "shell/win32/tray_icon_image.hpp"
#include "shell/win32/tray_icon_messages.hpp"
#include "shell/win32/wide_text.hpp"

namespace vornika::shell_win32 {
namespace {

constexpr wchar_t kClassName[] = L"VornikaTrayIcon";
constexpr UINT kCallbackMessage = WM_APP + 1;
constexpr UINT kIconId = 1;  // one icon per window
constexpr UINT_PTR kPointerTimer = 1;
constexpr UINT kPointerPollMs = 100;

struct MenuDeleter {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

struct WindowDeleter {
    void operator()(HWND window) const { DestroyWindow(window); }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

UINT taskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// The icon at the size the notification area draws, for the primary display's DPI.
Result<UniqueIcon> notificationAreaIcon(const RgbaImage& image) {
    const UINT dpi = GetDpiForSystem();
    const int width = GetSystemMetricsForDpi(SM_CXSMICON, dpi);
    const int height = GetSystemMetricsForDpi(SM_CYSMICON, dpi);
    if (width <= 0 || height <= 0 ||
        (image.width == static_cast<std::uint32_t>(width) &&
         image.height == static_cast<std::uint32_t>(height))) {
        return iconFromRgba(image);
    }
    const auto pixels =
        scaledRgba(image, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    if (pixels.empty()) return Error{"the tray icon's pixels do not fit its size"};
    return iconFromRgba(
        RgbaImage{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), pixels});
}

class Win32TrayIcon final : public NativeTrayIcon {
public:
    explicit Win32TrayIcon(NativeTrayIconDetails details)
        : details_(std::move(details)),
          messages_(details_.menu.has_value(), details_.menuOnLeftPress, GetDoubleClickTime()) {}

    ~Win32TrayIcon() override {
        remove();
        // The window goes now; a fatal error later must not send its handle to the area.
        noteTrayIconGone(window_.get(), kIconId);
        if (window_) {
            KillTimer(window_.get(), kPointerTimer);
            SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);  // no calls into a dying object
        }
    }

    Win32TrayIcon(const Win32TrayIcon&) = delete;
    Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

    Status create() {
        if (auto rendered = render(); !rendered) return rendered;
        if (details_.menu) {
            auto menu = makeMenu(*details_.menu);
            if (!menu) return menu.error();
            menu_ = std::move(menu).value();
        }
        if (!registerClass()) return Error{"the tray icon's window class could not be registered"};
        window_.reset(CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), this));
        if (!window_) return Error{"the tray icon's window could not be created"};
        // An elevated program still hears Explorer's broadcast.
        ChangeWindowMessageFilterEx(window_.get(), taskbarCreatedMessage(), MSGFLT_ALLOW, nullptr);
        // A notification area that is not there yet (Explorer still starting, or restarting)
        // announces itself with TaskbarCreated, and the icon is added then.
        add();
        return success();
    }

private:
    NOTIFYICONDATAW iconData() const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof(data);
        data.hWnd = window_.get();
        data.uID = kIconId;
        return data;
    }

    Status render() {
        auto icon = notificationAreaIcon(details_.image);
        if (!icon) return icon.error();
        icon_ = std::move(icon).value();
        return success();
    }

    void add() {
        NOTIFYICONDATAW data = iconData();
        data.uFlags = NIF_MESSAGE | NIF_ICON;  // no tooltip, as the icon has no title
        data.uCallbackMessage = kCallbackMessage;
        data.hIcon = icon_.get();
        if (!Shell_NotifyIconW(NIM_ADD, &data)) return;
        mayBeShown_ = true;
        noteTrayIconShown(window_.get(), kIconId);
        data.uVersion = NOTIFYICON_VERSION_4;
        Shell_NotifyIconW(NIM_SETVERSION, &data);
    }

    // An icon stays ours to remove until the notification area says it is gone.
    void remove() {
        if (!mayBeShown_) return;
        NOTIFYICONDATAW data = iconData();
        if (!Shell_NotifyIconW(NIM_DELETE, &data)) return;
        mayBeShown_ = false;
        noteTrayIconGone(window_.get(), kIconId);
    }

    // The notification area started again, maybe with our icon still in it (an announcement
    // without a restart) and maybe at another DPI: the icon is put in anew, drawn for now.
    void onTaskbarCreated() {
        remove();
        (void)render();  // the icon drawn before serves when this one cannot be made
        add();
    }

    Result<UniqueMenu> makeMenu(const Menu& menu) {
        UniqueMenu popup(CreatePopupMenu());
        if (!popup) return Error{"the tray menu could not be created"};
        for (const MenuItem& item : menu.items) {
            const UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED);
            itemIds_.push_back(item.id);
            // Command ids start at 1: TrackPopupMenu answers 0 for "nothing picked".
            if (!AppendMenuW(popup.get(), flags, itemIds_.size(), widenLabel(item.label).c_str())) {
                return Error{"the tray menu item \"" + item.id + "\" could not be added"};
            }
        }
        return popup;
    }

    static bool registerClass() {
        static const bool registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.lpfnWndProc = &Win32TrayIcon::windowProc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = kClassName;
            return RegisterClassExW(&windowClass) != 0;
        }();
        return registered;
    }

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32TrayIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && self->handle(message, wParam, lParam)) return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    bool handle(UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kCallbackMessage) {
            onAreaMessage(LOWORD(lParam), wParam);
            return true;
        }
        if (message == WM_TIMER && wParam == kPointerTimer) {
            pollPointer();
            return true;
        }
        if (message == taskbarCreatedMessage()) {
            onTaskbarCreated();
            return true;
        }
        return false;
    }

    void onAreaMessage(UINT message, WPARAM anchor) {
        const bool wasInside = messages_.pointerInside();
        const TrayReaction reaction = messages_.onMessage(message, GetTickCount64());
        if (!wasInside && messages_.pointerInside()) {
            SetTimer(window_.get(), kPointerTimer, kPointerPollMs, nullptr);
        }
        deliver(reaction);
        // Version 4 gives the point to open the menu at (the icon, for the keyboard).
        if (reaction.openMenu && menu_ && !menuOpen_) {
            openMenu(static_cast<short>(LOWORD(anchor)), static_cast<short>(HIWORD(anchor)));
        }
    }

    void deliver(const TrayReaction& reaction) {
        if (!details_.onPointer) return;
        for (const TrayEvent& event : reaction.events) details_.onPointer(event);
    }

    // Where the notification area shows the icon, when it says.
    std::optional<RECT> iconArea() const {
        NOTIFYICONIDENTIFIER icon{};
        icon.cbSize = sizeof(icon);
        icon.hWnd = window_.get();
        icon.uID = kIconId;
        RECT area{};
        if (FAILED(Shell_NotifyIconGetRect(&icon, &area))) return std::nullopt;
        return area;
    }

    // The notification area says when the pointer comes, but not always when it goes: while it
    // is on the icon, its place is checked against the icon's.
    void pollPointer() {
        const auto area = iconArea();
        POINT pointer{};
        if (!area || !GetCursorPos(&pointer)) {
            KillTimer(window_.get(), kPointerTimer);  // only NIN_POPUPCLOSE can tell now
            return;
        }
        if (PtInRect(&*area, pointer)) return;
        KillTimer(window_.get(), kPointerTimer);
        deliver(messages_.onPointerGone());
    }

    void openMenu(int x, int y) {
        menuOpen_ = true;
        // Without the foreground the menu would not close when the user clicks elsewhere. The
        // foreground is only borrowed: the window that had it (the program's own, which the
        // press has just brought forward) gets it back when the menu closes.
        const HWND previous = GetForegroundWindow();
        SetForegroundWindow(window_.get());
        // The menu keeps off the icon, so that the second press of a double click lands on the
        // icon and not on an item of a menu pushed over it: it opens above the icon on a
        // taskbar at the bottom of the screen, below it on one at the top. (Wine ignores the
        // rectangle to keep off, so the side is chosen here as well.)
        TPMPARAMS keepOff{};
        keepOff.cbSize = sizeof(keepOff);
        keepOff.rcExclude = iconArea().value_or(RECT{x, y, x + 1, y + 1});
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &monitor);
        const bool upperHalf = y < (monitor.rcMonitor.top + monitor.rcMonitor.bottom) / 2;
        const UINT vertical = upperHalf ? TPM_TOPALIGN : TPM_BOTTOMALIGN;
        const int edge = upperHalf ? keepOff.rcExclude.bottom : keepOff.rcExclude.top;
        const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
        const int picked = TrackPopupMenuEx(
            menu_.get(),
            align | vertical | TPM_VERTICAL | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x,
            edge, window_.get(), &keepOff);
        // The documented way to make the next click outside the icon's menu work as it should.
        PostMessageW(window_.get(), WM_NULL, 0, 0);
        if (previous && previous != window_.get() && GetForegroundWindow() == window_.get()) {
            SetForegroundWindow(previous);
        }
        menuOpen_ = false;
        deliver(messages_.onMenuClosed(GetTickCount64()));
        if (picked > 0 && static_cast<std::size_t>(picked) <= itemIds_.size() &&
            details_.onMenuPick) {
            details_.onMenuPick(itemIds_[static_cast<std::size_t>(picked) - 1]);
        }
    }

    NativeTrayIconDetails details_;
    TrayMessages messages_;
    UniqueIcon icon_;
    UniqueMenu menu_;
    std::vector<std::string> itemIds_;  // command id n is itemIds_[n - 1]
    UniqueWindow window_;
    bool mayBeShown_ = false;
    bool menuOpen_ = false;
};

}  // namespace

Result<std::unique_ptr<NativeTrayIcon>> createNativeTrayIcon(NativeTrayIconDetails details) {
    auto icon = std::make_unique<Win32TrayIcon>(std::move(details));
    if (auto created = icon->create(); !created) return created.error();
    return std::unique_ptr<NativeTrayIcon>(std::move(icon));
}

}  // namespace vornika::shell_win32

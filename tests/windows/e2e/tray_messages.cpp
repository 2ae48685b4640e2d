// tray_messages.exe: talks to the program's tray icons the way the notification area does, for
// the end-to-end tests where Wine's notification area passes no pointer press on.
//   tray_messages list                      the icons' windows, one hexadecimal handle a line
//   tray_messages send HWND MESSAGE X Y     one callback message, answered before this returns
//   tray_messages post HWND MESSAGE X Y     one callback message, queued
//   tray_messages taskbar-created           the notification area's "I started again" broadcast
//   tray_messages power EVENT...            the system's WM_POWERBROADCAST of each EVENT (PBT_...)
// Callback messages use the version 4 encoding: the message (WM_LBUTTONDOWN, NIN_SELECT, ...)
// in LOWORD(lParam), the icon id in HIWORD(lParam), the anchor's screen point in wParam.
// Exit status 0 when the message was delivered (and, with send, handled).

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// What the program registers for its icons' windows, and the callback message and icon id it
// gives Shell_NotifyIconW for each of them.
constexpr wchar_t kIconWindowClass[] = L"VornikaTrayIcon";
constexpr UINT kCallbackMessage = WM_APP + 1;
constexpr UINT kIconId = 1;

BOOL CALLBACK collect(HWND window, LPARAM found) {
    wchar_t name[64] = {};
    if (GetClassNameW(window, name, 64) && std::wcscmp(name, kIconWindowClass) == 0) {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    }
    return TRUE;
}

int usage() {
    std::fputs(
        "usage: tray_messages list | send|post HWND MESSAGE X Y | taskbar-created | power "
        "EVENT...\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "list") {
        std::vector<HWND> windows;
        EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows) {
            std::printf("%llx\n",
                        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
        }
        return 0;
    }
    if (command == "taskbar-created") {
        const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer)
                   ? 0
                   : 1;
    }
    if (command == "power" && argc >= 3) {
        // As the system does: sent to every top-level window, one event after the other.
        for (int i = 2; i < argc; ++i) {
            const auto event = static_cast<WPARAM>(std::strtoul(argv[i], nullptr, 0));
            DWORD_PTR answer = 0;
            if (!SendMessageTimeoutW(HWND_BROADCAST, WM_POWERBROADCAST, event, 0, SMTO_ABORTIFHUNG,
                                     10000, &answer)) {
                return 1;
            }
        }
        return 0;
    }
    if ((command != "send" && command != "post") || argc != 6) return usage();
    const auto window =
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 16)));
    const auto message = static_cast<UINT>(std::strtoul(argv[3], nullptr, 0));
    const int x = std::atoi(argv[4]);
    const int y = std::atoi(argv[5]);
    const WPARAM anchor = MAKEWPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    const LPARAM what = MAKELPARAM(message, kIconId);
    if (command == "post") return PostMessageW(window, kCallbackMessage, anchor, what) ? 0 : 1;
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(window, kCallbackMessage, anchor, what, SMTO_ABORTIFHUNG, 20000,
                               &answer)
               ? 0
               : 1;
}

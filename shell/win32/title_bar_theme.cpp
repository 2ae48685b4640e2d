#include "shell/win32/title_bar_theme.hpp"

#include <dwmapi.h>

#include <string_view>

namespace vornika::shell_win32 {
namespace {

// Windows 10 20H1 and later; older systems ignore it. The SDK headers here do not name it yet.
constexpr DWORD kUseImmersiveDarkMode = 20;

bool programsUseDarkTheme() {
    DWORD light = 1;
    DWORD size = sizeof(light);
    const LSTATUS read = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    // No value: a system that predates the choice, which draws everything light.
    return read == ERROR_SUCCESS && light == 0;
}

}  // namespace

void followSystemTheme(HWND window) {
    const BOOL dark = programsUseDarkTheme() ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

bool isThemeChange(LPARAM settingChangeParam) {
    const auto* area = reinterpret_cast<const wchar_t*>(settingChangeParam);
    return area && std::wstring_view(area) == L"ImmersiveColorSet";
}

}  // namespace vornika::shell_win32

#include <windows.h>

#include <system_error>
#include <vector>

#include "shell/win32/notification_identity.hpp"

namespace vornika::shell_win32 {
namespace {

// The folder of the running program file, or nothing when Windows cannot say.
std::optional<std::filesystem::path> programFolder() {
    // Long paths need more than MAX_PATH; a filled buffer may have been cut short.
    for (DWORD capacity = MAX_PATH; capacity <= 32768; capacity *= 2) {
        std::vector<wchar_t> buffer(capacity);
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), capacity);
        if (length == 0) return std::nullopt;
        if (length < capacity) {
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> notificationIdentityOfThisProgram(std::string_view identifier) {
    return notificationIdentity(identifier, programFolder(), [](const std::filesystem::path& p) {
        std::error_code error;
        return std::filesystem::is_regular_file(p, error);
    });
}

}  // namespace vornika::shell_win32

#include "shell/win32/notification_identity.hpp"

namespace vornika::shell_win32 {

bool isBuildOutputFolder(const std::filesystem::path& programFolder, const FileExists& exists) {
    const std::filesystem::path marker = "CMakeCache.txt";
    if (exists(programFolder / marker)) return true;
    const std::filesystem::path parent = programFolder.parent_path();
    return parent != programFolder && !parent.empty() && exists(parent / marker);
}

std::optional<std::string> notificationIdentity(
    std::string_view identifier, const std::optional<std::filesystem::path>& programFolder,
    const FileExists& exists) {
    if (!programFolder || programFolder->empty()) return std::nullopt;
    if (isBuildOutputFolder(*programFolder, exists)) return std::string(kPowerShellIdentity);
    return std::string(identifier);
}

}  // namespace vornika::shell_win32

#pragma once
// The identity under which the system shows the program's toasts. An installed program uses its
// own identifier; a program run from a build tree has no registered identity of its own (no
// shortcut carries it), so its toasts borrow Windows PowerShell's, which every system knows.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vornika::shell_win32 {

inline constexpr std::string_view kPowerShellIdentity =
    "{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\\WindowsPowerShell\\v1.0\\powershell.exe";

using FileExists = std::function<bool(const std::filesystem::path&)>;

// A build tree's output folder: CMake writes CMakeCache.txt at the top of every tree it
// configures and no install ever copies it, so it stands beside the program, or one folder up
// for a program built into a subfolder of the tree.
bool isBuildOutputFolder(const std::filesystem::path& programFolder, const FileExists& exists);

// Nothing when the program's folder is unknown: then no toast can be raised.
std::optional<std::string> notificationIdentity(
    std::string_view identifier, const std::optional<std::filesystem::path>& programFolder,
    const FileExists& exists);

// The identity for the running program, read from where its program file lies.
std::optional<std::string> notificationIdentityOfThisProgram(std::string_view identifier);

}  // namespace vornika::shell_win32

#include "shell/win32/notification_identity.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vornika::shell_win32 {
namespace {

struct Case {
    const char* what;
    std::optional<std::filesystem::path> folder;
    std::set<std::filesystem::path> files;
    std::optional<std::string> identity;
};

TEST(NotificationIdentity, BuildTreesBorrowPowerShellsIdentityInstallsUseTheirOwn) {
    const std::string powerShell(kPowerShellIdentity);
    const std::vector<Case> cases = {
        {"installed", "/opt/Vornika", {"/opt/Vornika/vornika.exe"}, "com.vornika.app"},
        {"build tree, program at its top",
         "/src/build/windows",
         {"/src/build/windows/CMakeCache.txt"},
         powerShell},
        {"build tree, program in a subfolder",
         "/src/build/windows/bin",
         {"/src/build/windows/CMakeCache.txt"},
         powerShell},
        {"a build tree two folders up",
         "/src/build/windows/a/b",
         {"/src/build/windows/CMakeCache.txt"},
         "com.vornika.app"},
        {"a folder at the root", "/", {}, "com.vornika.app"},
        {"a build tree at the root", "/", {"/CMakeCache.txt"}, powerShell},
        {"folder unknown", std::nullopt, {"/CMakeCache.txt"}, std::nullopt},
        {"folder empty", std::filesystem::path{}, {"CMakeCache.txt"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto exists = [&](const std::filesystem::path& p) { return c.files.contains(p); };
        EXPECT_EQ(notificationIdentity("com.vornika.app", c.folder, exists), c.identity) << c.what;
    }
}

}  // namespace
}  // namespace vornika::shell_win32

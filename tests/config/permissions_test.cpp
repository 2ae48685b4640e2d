#include "config/permissions.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vornika {
namespace {

const RequestOrigin kLocal{true, ""};
const RequestOrigin kRemote{false, "https://example.org/index.html"};

TEST(GrantTable, CountsPerFamily) {
    const PermissionTable table = buildPermissionTable();
    std::map<std::string, int> perFamily;
    for (const auto& [command, grants] : table.grants) {
        ASSERT_EQ(command.rfind("plugin:", 0), 0u) << command;
        const auto bar = command.find('|');
        ASSERT_NE(bar, std::string::npos) << command;
        ++perFamily[command.substr(7, bar - 7)];
    }
    const std::map<std::string, int> expected{
        {"app", 3},   {"dialog", 5},        {"event", 4},  {"image", 5},
        {"menu", 22}, {"notification", 16}, {"path", 8},   {"resources", 1},
        {"tray", 11}, {"webview", 4},       {"window", 25}};
    EXPECT_EQ(perFamily, expected);
    EXPECT_TRUE(table.denials.empty());
}

TEST(GrantTable, EveryGrantIsMainWindowLocalWithoutScope) {
    const PermissionTable table = buildPermissionTable();
    for (const auto& [command, grants] : table.grants) {
        ASSERT_EQ(grants.size(), 1u) << command;
        const CommandGrant& grant = grants.front();
        EXPECT_EQ(grant.windowPatterns, std::vector<std::string>{"main"}) << command;
        EXPECT_TRUE(grant.webviewPatterns.empty()) << command;
        EXPECT_EQ(grant.origin, OriginKind::Local) << command;
        EXPECT_FALSE(grant.scope.has_value()) << command;
    }
}

struct AccessCase {
    const char* command;
    const char* window;
    RequestOrigin origin;
    bool permitted;
};

TEST(IsCommandPermitted, ProgramTable) {
    const PermissionTable table = buildPermissionTable();
    const AccessCase cases[] = {
        // What the interface really sends, from its own window and documents.
        {"plugin:dialog|message", "main", kLocal, true},
        {"plugin:notification|notify", "main", kLocal, true},
        {"plugin:notification|request_permission", "main", kLocal, true},
        {"plugin:notification|is_permission_granted", "main", kLocal, true},
        {"plugin:window|inner_size", "main", kLocal, true},
        {"plugin:window|internal_toggle_maximize", "main", kLocal, true},
        // Any other window label, however close.
        {"plugin:dialog|message", "other", kLocal, false},
        {"plugin:dialog|message", "Main", kLocal, false},
        {"plugin:dialog|message", "main2", kLocal, false},
        {"plugin:dialog|message", "", kLocal, false},
        // A document the program did not serve.
        {"plugin:dialog|message", "main", kRemote, false},
        {"plugin:notification|notify", "main", kRemote, false},
        // Unknown commands and names that are not exactly a granted one.
        {"plugin:dialog|nope", "main", kLocal, false},
        {"plugin:dialog|MESSAGE", "main", kLocal, false},
        {"plugin:dialog|message ", "main", kLocal, false},
        {"dialog|message", "main", kLocal, false},
        {"get_system_memory", "main", kLocal, false},  // own commands are not in the table
        // Window changes belong to the tray, never to the document.
        {"plugin:window|show", "main", kLocal, false},
        {"plugin:window|hide", "main", kLocal, false},
        {"plugin:window|set_size", "main", kLocal, false},
        {"plugin:window|set_position", "main", kLocal, false},
        {"plugin:window|set_focus", "main", kLocal, false},
        {"plugin:window|close", "main", kLocal, false},
        {"plugin:window|destroy", "main", kLocal, false},
        {"plugin:window|maximize", "main", kLocal, false},
    };
    for (const AccessCase& c : cases) {
        const auto grants = isCommandPermitted(table, c.command, c.window, c.window, c.origin);
        EXPECT_EQ(!grants.empty(), c.permitted)
            << c.command << " from window \"" << c.window << "\""
            << (c.origin.local ? " (local)" : " (remote)");
    }
}

// A table unlike the program's, to reach the parts of the rule that the program's grants
// leave unused: patterns, web view labels, remote origins and denials.
PermissionTable richTable() {
    PermissionTable table;
    table.grants["plugin:x|y"] = {
        CommandGrant{{"win-*"}, {"view?"}, OriginKind::Local, "", std::nullopt},
        CommandGrant{{"*"}, {}, OriginKind::Remote, "https://*.example.org/*", std::nullopt},
    };
    table.denials["plugin:x|y"] = {
        CommandGrant{{"win-9"}, {}, OriginKind::Local, "", std::nullopt},
    };
    return table;
}

struct RichCase {
    const char* window;
    const char* webview;
    RequestOrigin origin;
    std::size_t grants;
};

TEST(IsCommandPermitted, PatternsOriginsAndDenials) {
    const PermissionTable table = richTable();
    const RequestOrigin docs{false, "https://docs.example.org/page"};
    const RequestOrigin plain{false, "http://docs.example.org/page"};
    const RichCase cases[] = {
        {"win-1", "x", kLocal, 1},       // window pattern
        {"other", "view1", kLocal, 1},   // web view pattern alone is enough
        {"other", "view12", kLocal, 0},  // '?' is one character
        {"other", "x", kLocal, 0},       // the remote grant does not fit a local document
        {"other", "x", docs, 1},         // ... but fits an address that matches
        {"other", "x", plain, 0},        // ... and no other
        {"win-1", "x", docs, 1},         // the local grant does not fit a remote document
        {"win-9", "x", kLocal, 0},       // denied first, though a grant matches
        {"win-9", "view1", kLocal, 0},  {"win-9", "x", docs, 1},  // the denial is local only
    };
    for (const RichCase& c : cases) {
        EXPECT_EQ(isCommandPermitted(table, "plugin:x|y", c.window, c.webview, c.origin).size(),
                  c.grants)
            << "window \"" << c.window << "\" webview \"" << c.webview << "\" "
            << (c.origin.local ? "local" : c.origin.address);
    }
}

TEST(IsCommandPermitted, GivesTheMatchingGrantsThemselves) {
    const PermissionTable table = richTable();
    const auto grants = isCommandPermitted(table, "plugin:x|y", "win-1", "view1", kLocal);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants.front(), &table.grants.at("plugin:x|y").front());
}

}  // namespace
}  // namespace vornika

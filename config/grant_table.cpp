/*
 * Expands a table of command families into the permission table that isCommandPermitted()
 * searches. Each pair of family and command becomes one key in `grants` and receives its own copy
 * of one shared rule, so changing that rule changes every command at once. Nothing is added to
 * `denials`, so the grants alone decide, and a name missing from the table is not permitted.
 */
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "config/permissions.hpp"

namespace vornika {

namespace {

// Borrows its text: the views point at string literals and the initializer_list refers to a
// backing array, so copying an entry copies no names.
struct FamilyGrants {
    std::string_view family;
    std::initializer_list<std::string_view> commands;
};

// Every service command the interface may call. The window family holds queries and the
// internal maximise toggle only: showing, hiding, moving, resizing and closing the window are
// the tray's business, never the document's.
const std::array<FamilyGrants, 11> kGrantedCommands{{
    {"app", {"name", "version", "shell_version"}},
    {"dialog", {"ask", "confirm", "message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
      "register_action_types", "register_listener", "remove_active", "request_permission", "show"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
      "set_visible"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"available_monitors",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "theme",
      "title"}},
}};

}  // namespace

// The shared rule has no web view patterns, and an empty pattern list matches nothing, so
// applies() accepts it through the window label alone. The pattern "main" has no wildcard and
// therefore fits that exact label only.
PermissionTable buildPermissionTable() {
    // Each grant is the same: the window "main", any web view label, our own documents only.
    const CommandGrant mainWindowLocal{{"main"}, {}, OriginKind::Local, "", std::nullopt};
    PermissionTable table;
    // A twelfth family needs the array size raised from 11, or the table does not compile.
    for (const auto& [family, commands] : kGrantedCommands) {
        for (std::string_view command : commands) {
            // Family "app" and command "version" give "plugin:app|version". The lookup compares
            // whole keys, so callers must pass the same prefix and separator.
            std::string name = "plugin:";
            name += family;
            name += '|';
            name += command;
            // Assignment replaces, so a command listed twice still ends up with one grant.
            table.grants[std::move(name)] = {mainWindowLocal};
        }
    }
    return table;
}

}  // namespace vornika

#pragma once
// The interface's bridge script, compiled in at build time; it installs sendRequest in each of
// the program's documents before their own scripts run. Empty when the build has none.

#include <string_view>

namespace vornika::shell_gtk {

extern const std::string_view kBridgeScript;

}  // namespace vornika::shell_gtk

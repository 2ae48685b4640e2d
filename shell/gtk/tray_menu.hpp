#pragma once
// The program's menus as the toolkit's menus.

#include <wx/menu.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/desktop_shell.hpp"

namespace vornika::shell_gtk {

// `onSelect` gets the id of the item the user picks.
std::unique_ptr<wxMenu> buildMenu(const Menu& menu,
                                  std::function<void(const std::string&)> onSelect);

// The text the toolkit shows for a label: a literal "&" is not a mnemonic marker.
wxString menuLabel(const std::string& label);

// True when the toolkit understands `accelerator` ("Ctrl+Q", "Alt+F4", ...).
bool isValidAccelerator(const std::string& accelerator);

}  // namespace vornika::shell_gtk

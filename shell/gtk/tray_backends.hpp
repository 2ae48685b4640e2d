#pragma once
// The ways the shell can put an icon into the desktop's notification area; the factory in
// tray_icon_factory.cpp picks one for the whole run.

#include <memory>

#include "shell/gtk/tray_icon.hpp"
#include "support/result.hpp"

namespace vornika::shell_gtk {

// An X11 tray (XEmbed), drawn by the toolkit.
Result<std::unique_ptr<NativeTrayIcon>> createXembedTrayIcon(NativeTrayIconDetails details);

// A StatusNotifierItem on the session bus; the desktop's panel draws it and its menu.
Result<std::unique_ptr<NativeTrayIcon>> createStatusNotifierItem(NativeTrayIconDetails details);

struct SessionBusState {
    bool reachable = false;
    bool watcherPresent = false;  // a panel that shows StatusNotifierItems
};
// Never starts a bus of its own; waits at most a moment for the bus to answer.
SessionBusState probeSessionBus();

}  // namespace vornika::shell_gtk

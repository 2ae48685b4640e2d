#pragma once
// What the notification area's callback messages (version 4: the message in LOWORD(lParam))
// mean for one icon: the pointer events to report, in order, and whether its menu opens after
// them. Keeps the little the mapping must remember between messages.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "shell/desktop_shell.hpp"

namespace vornika::shell_win32 {

struct TrayReaction {
    std::vector<TrayEvent> events;  // the shell fills in the icon's id
    bool openMenu = false;
    friend bool operator==(const TrayReaction&, const TrayReaction&) = default;
};

class TrayMessages {
public:
    // `repeatMs`: how soon after a keyboard activation another one counts as its repeat.
    TrayMessages(bool hasMenu, bool menuOnLeftPress, std::uint32_t repeatMs)
        : hasMenu_(hasMenu), menuOnLeftPress_(menuOnLeftPress), repeatMs_(repeatMs) {}

    // Mouse:    a press and its release each give a click; the second press of a double click
    //           comes as WM_*BUTTONDBLCLK and gives its click and then a doubleClick.
    //           A right press opens the menu, a left press too when asked.
    // Keyboard: Shift+F10 or the menu key (WM_CONTEXTMENU) counts as a right press and release,
    //           Enter or Space (NIN_KEYSELECT) as a left press and release, so that keyboard
    //           users reach the menu and the window as mouse users do. The WM_CONTEXTMENU that
    //           follows a right-button release, and NIN_SELECT after a left one, repeat what was
    //           reported already and give nothing. The notification area may send Enter's
    //           NIN_KEYSELECT twice; one that comes within `repeatMs` of the last keyboard
    //           activation (or of the closing of the menu that one opened) gives nothing.
    // Pointer:  the first WM_MOUSEMOVE gives enter and move, later ones move; NIN_POPUPCLOSE
    //           gives leave when the pointer was on the icon.
    // `nowMs`: a steady clock's milliseconds.
    TrayReaction onMessage(UINT message, std::uint64_t nowMs);

    // The pointer was found off the icon (the icon polls while the pointer is on it).
    TrayReaction onPointerGone();

    // The menu closed: a button pressed to open it is released by now, but its release went to
    // the menu, which held the pointer; it is reported here so that every press has its release.
    TrayReaction onMenuClosed(std::uint64_t nowMs);

    bool pointerInside() const { return pointerInside_; }

private:
    TrayReaction press(MouseButton button, bool doubleClick);
    TrayReaction release(MouseButton button);
    TrayReaction pressAndRelease(MouseButton button);
    TrayReaction keySelect(std::uint64_t nowMs);

    bool hasMenu_;
    bool menuOnLeftPress_;
    std::uint32_t repeatMs_;
    bool pointerInside_ = false;
    bool contextMenuAfterRelease_ = false;
    bool selectAfterRelease_ = false;
    std::optional<std::uint64_t> lastKeySelect_;
    bool keySelectOpenedMenu_ = false;
    std::set<MouseButton> down_;
};

}  // namespace vornika::shell_win32

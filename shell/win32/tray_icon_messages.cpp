#include "shell/win32/tray_icon_messages.hpp"

// After windows.h:
#include <shellapi.h>

#include <utility>

namespace vornika::shell_win32 {
namespace {

TrayEvent event(TrayEventKind kind, MouseButton button, ButtonState state) {
    return TrayEvent{{}, kind, button, state};
}

}  // namespace

TrayReaction TrayMessages::press(MouseButton button, bool doubleClick) {
    down_.insert(button);
    TrayReaction reaction{{event(TrayEventKind::Click, button, ButtonState::Down)}};
    if (doubleClick) {
        reaction.events.push_back(event(TrayEventKind::DoubleClick, button, ButtonState::Down));
    }
    reaction.openMenu = hasMenu_ && (button == MouseButton::Right ||
                                     (button == MouseButton::Left && menuOnLeftPress_));
    return reaction;
}

TrayReaction TrayMessages::release(MouseButton button) {
    contextMenuAfterRelease_ = button == MouseButton::Right;
    selectAfterRelease_ = button == MouseButton::Left;
    // A release already reported when the menu closed, or of a press made elsewhere, is none
    // of this icon's.
    if (down_.erase(button) == 0) return {};
    return TrayReaction{{event(TrayEventKind::Click, button, ButtonState::Up)}};
}

TrayReaction TrayMessages::pressAndRelease(MouseButton button) {
    TrayReaction reaction = press(button, false);
    down_.erase(button);  // released at once: nothing is left for onMenuClosed
    reaction.events.push_back(event(TrayEventKind::Click, button, ButtonState::Up));
    return reaction;
}

TrayReaction TrayMessages::keySelect(std::uint64_t nowMs) {
    if (lastKeySelect_ && nowMs - *lastKeySelect_ < repeatMs_) return {};
    lastKeySelect_ = nowMs;
    TrayReaction reaction = pressAndRelease(MouseButton::Left);
    keySelectOpenedMenu_ = reaction.openMenu;
    return reaction;
}

TrayReaction TrayMessages::onMessage(UINT message, std::uint64_t nowMs) {
    switch (message) {
        case WM_MOUSEMOVE: {
            TrayReaction reaction;
            if (!std::exchange(pointerInside_, true)) {
                reaction.events.push_back(
                    event(TrayEventKind::Enter, MouseButton::Left, ButtonState::Up));
            }
            reaction.events.push_back(
                event(TrayEventKind::Move, MouseButton::Left, ButtonState::Up));
            return reaction;
        }
        case NIN_POPUPCLOSE:
            return onPointerGone();
        default:
            break;
    }
    // Only a button or key message ends "right after a release"; moves between do not.
    const bool afterRightRelease = std::exchange(contextMenuAfterRelease_, false);
    const bool afterLeftRelease = std::exchange(selectAfterRelease_, false);
    switch (message) {
        case WM_LBUTTONDOWN:
            return press(MouseButton::Left, false);
        case WM_RBUTTONDOWN:
            return press(MouseButton::Right, false);
        case WM_MBUTTONDOWN:
            return press(MouseButton::Middle, false);
        case WM_LBUTTONDBLCLK:
            return press(MouseButton::Left, true);
        case WM_RBUTTONDBLCLK:
            return press(MouseButton::Right, true);
        case WM_MBUTTONDBLCLK:
            return press(MouseButton::Middle, true);
        case WM_LBUTTONUP:
            return release(MouseButton::Left);
        case WM_RBUTTONUP:
            return release(MouseButton::Right);
        case WM_MBUTTONUP:
            return release(MouseButton::Middle);
        case WM_CONTEXTMENU:
            return afterRightRelease ? TrayReaction{} : pressAndRelease(MouseButton::Right);
        case NIN_SELECT:
            return afterLeftRelease ? TrayReaction{} : keySelect(nowMs);
        case NIN_KEYSELECT:
            return keySelect(nowMs);
        default:
            return {};
    }
}

TrayReaction TrayMessages::onPointerGone() {
    if (!std::exchange(pointerInside_, false)) return {};
    return TrayReaction{{event(TrayEventKind::Leave, MouseButton::Left, ButtonState::Up)}};
}

TrayReaction TrayMessages::onMenuClosed(std::uint64_t nowMs) {
    if (std::exchange(keySelectOpenedMenu_, false)) lastKeySelect_ = nowMs;
    TrayReaction reaction;
    for (MouseButton button : down_) {
        reaction.events.push_back(event(TrayEventKind::Click, button, ButtonState::Up));
    }
    down_.clear();
    return reaction;
}

}  // namespace vornika::shell_win32

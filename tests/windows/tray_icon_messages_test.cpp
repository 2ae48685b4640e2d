#include "shell/win32/tray_icon_messages.hpp"

#include <gtest/gtest.h>
// After windows.h:
#include <shellapi.h>

#include <string>
#include <vector>

namespace vornika::shell_win32 {
namespace {

constexpr std::uint32_t kRepeatMs = 500;

// One line per reaction: the events in order, "+menu" when the menu opens; "" for nothing.
std::string describe(const TrayReaction& reaction) {
    std::string text;
    for (const TrayEvent& e : reaction.events) {
        if (!text.empty()) text += ' ';
        switch (e.kind) {
            case TrayEventKind::Click:
                text += "click";
                break;
            case TrayEventKind::DoubleClick:
                text += "double";
                break;
            case TrayEventKind::Enter:
                text += "enter";
                continue;
            case TrayEventKind::Move:
                text += "move";
                continue;
            case TrayEventKind::Leave:
                text += "leave";
                continue;
        }
        text += e.button == MouseButton::Left    ? "-left"
                : e.button == MouseButton::Right ? "-right"
                                                 : "-middle";
        text += e.buttonState == ButtonState::Down ? "-down" : "-up";
    }
    if (reaction.openMenu) text += text.empty() ? "+menu" : " +menu";
    return text;
}

constexpr UINT kMenuClosed = 0;  // stands for onMenuClosed in a sequence

struct Step {
    UINT message;
    std::uint64_t atMs;
    std::string expected;
};

struct Case {
    const char* what;
    bool hasMenu;
    bool menuOnLeftPress;
    std::vector<Step> steps;
};

TEST(TrayIconMessages, SequencesOfTheNotificationAreaGiveTheProgramsEvents) {
    const std::vector<Case> cases = {
        {"left click opens the menu after the press",
         true,
         true,
         {{WM_LBUTTONDOWN, 0, "click-left-down +menu"},
          {WM_LBUTTONUP, 10, "click-left-up"},
          {kMenuClosed, 20, ""},
          {NIN_SELECT, 30, ""}}},
        {"left click without the flag opens nothing",
         true,
         false,
         {{WM_LBUTTONDOWN, 0, "click-left-down"}, {WM_LBUTTONUP, 10, "click-left-up"}}},
        {"right click: the context message after the release repeats it",
         true,
         true,
         {{WM_RBUTTONDOWN, 0, "click-right-down +menu"},
          {WM_RBUTTONUP, 10, "click-right-up"},
          {WM_MOUSEMOVE, 15, "enter move"},
          {WM_CONTEXTMENU, 20, ""},
          {kMenuClosed, 30, ""}}},
        {"the menu held the pointer, so the release comes when it closes",
         true,
         true,
         {{WM_RBUTTONDOWN, 0, "click-right-down +menu"},
          {kMenuClosed, 900, "click-right-up"},
          {WM_RBUTTONUP, 950, ""},  // late, and already reported
          {WM_CONTEXTMENU, 960, ""},
          {WM_LBUTTONUP, 990, ""}}},  // pressed elsewhere
        {"middle button, and an icon without a menu",
         false,
         true,
         {{WM_MBUTTONDOWN, 0, "click-middle-down"},
          {WM_MBUTTONUP, 10, "click-middle-up"},
          {WM_RBUTTONDOWN, 20, "click-right-down"},
          {WM_LBUTTONDOWN, 30, "click-left-down"}}},
        {"double click: presses and releases, and the double click with the second press",
         false,
         true,
         {{WM_LBUTTONDOWN, 0, "click-left-down"},
          {WM_LBUTTONUP, 10, "click-left-up"},
          {WM_LBUTTONDBLCLK, 100, "click-left-down double-left-down"},
          {WM_LBUTTONUP, 110, "click-left-up"},
          {WM_RBUTTONDBLCLK, 200, "click-right-down double-right-down"}}},
        {"keyboard: the menu key and Enter reach the menu like presses",
         true,
         true,
         {{WM_CONTEXTMENU, 0, "click-right-down click-right-up +menu"},
          {kMenuClosed, 3000, ""},
          {NIN_KEYSELECT, 4000, "click-left-down click-left-up +menu"},
          {NIN_KEYSELECT, 4010, ""},  // Enter's second notification
          {kMenuClosed, 6000, ""},
          {NIN_KEYSELECT, 6100, ""},  // still the same Enter, held back by the menu
          {NIN_KEYSELECT, 7000, "click-left-down click-left-up +menu"},
          {kMenuClosed, 7200, ""},
          {NIN_SELECT, 8000, "click-left-down click-left-up +menu"}}},
        {"pointer: enter once, moves, leave once",
         true,
         true,
         {{WM_MOUSEMOVE, 0, "enter move"},
          {WM_MOUSEMOVE, 10, "move"},
          {NIN_POPUPOPEN, 20, ""},
          {NIN_POPUPCLOSE, 30, "leave"},
          {NIN_POPUPCLOSE, 40, ""},
          {WM_MOUSEMOVE, 50, "enter move"}}},
        {"messages of no interest",
         true,
         true,
         {{NIN_BALLOONSHOW, 0, ""}, {WM_MOUSEWHEEL, 10, ""}, {WM_XBUTTONDOWN, 20, ""}}},
    };
    for (const Case& c : cases) {
        TrayMessages messages(c.hasMenu, c.menuOnLeftPress, kRepeatMs);
        for (const Step& step : c.steps) {
            const TrayReaction reaction = step.message == kMenuClosed
                                              ? messages.onMenuClosed(step.atMs)
                                              : messages.onMessage(step.message, step.atMs);
            EXPECT_EQ(describe(reaction), step.expected) << c.what << ", at " << step.atMs << " ms";
        }
    }
}

TEST(TrayIconMessages, PointerFoundOffTheIconLeavesOnce) {
    TrayMessages messages(true, true, kRepeatMs);
    EXPECT_EQ(describe(messages.onPointerGone()), "");
    messages.onMessage(WM_MOUSEMOVE, 0);
    EXPECT_TRUE(messages.pointerInside());
    EXPECT_EQ(describe(messages.onPointerGone()), "leave");
    EXPECT_EQ(describe(messages.onPointerGone()), "");
    EXPECT_FALSE(messages.pointerInside());
}

}  // namespace
}  // namespace vornika::shell_win32

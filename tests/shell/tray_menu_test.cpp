#include "shell/gtk/tray_menu.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vornika::shell_gtk {
namespace {

struct AcceleratorCase {
    std::string text;
    std::optional<Accelerator> expected;
};

TEST(ParseAccelerator, ReadsModifiersAndKeysAndRefusesTheRest) {
    const auto accelerator = [](guint key, int modifiers) {
        return std::optional<Accelerator>(Accelerator{key, GdkModifierType(modifiers)});
    };
    const AcceleratorCase cases[] = {
        {"Ctrl+Q", accelerator(GDK_KEY_q, GDK_CONTROL_MASK)},
        {"ctrl+q", accelerator(GDK_KEY_q, GDK_CONTROL_MASK)},
        {"Alt+F4", accelerator(GDK_KEY_F4, GDK_MOD1_MASK)},
        {"Shift+Control+Del", accelerator(GDK_KEY_Delete, GDK_SHIFT_MASK | GDK_CONTROL_MASK)},
        {"Super+Esc", accelerator(GDK_KEY_Escape, GDK_SUPER_MASK)},
        {"Ctrl++", accelerator(GDK_KEY_plus, GDK_CONTROL_MASK)},
        {"F12", accelerator(GDK_KEY_F12, 0)},
        {"Ctrl+Page_Down", accelerator(GDK_KEY_Page_Down, GDK_CONTROL_MASK)},
        {"", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"Ctrl", std::nullopt},
        {"Ctrl+Shift_L", std::nullopt},
        {"Hyper+Q", std::nullopt},
        {"Ctrl+NoSuchKey", std::nullopt},
        {"Ctrl+Q+W", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseAccelerator(text), expected) << text;
    }
}

}  // namespace
}  // namespace vornika::shell_gtk

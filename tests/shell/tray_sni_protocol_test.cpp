#include "shell/gtk/tray_sni_protocol.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vornika::shell_gtk::sni {
namespace {

struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

Variant own(GVariant* value) { return Variant(value ? g_variant_ref_sink(value) : nullptr); }

std::string text(const Variant& value) {
    gchar* printed = g_variant_print(value.get(), TRUE);
    std::string result(printed);
    g_free(printed);
    return result;
}

TEST(TraySniPixmaps, ArgbInNetworkByteOrderAtTheImagesOwnSize) {
    const std::vector<std::uint8_t> rgba{0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xFF};
    const auto pixmaps = iconPixmaps(RgbaImage{2, 1, rgba});
    ASSERT_EQ(pixmaps.size(), 1u);
    EXPECT_EQ(pixmaps[0].width, 2);
    EXPECT_EQ(pixmaps[0].height, 1);
    EXPECT_EQ(pixmaps[0].argb,
              (std::vector<std::uint8_t>{0x44, 0x11, 0x22, 0x33, 0xFF, 0xAA, 0xBB, 0xCC}));
}

TEST(TraySniPixmaps, ImagesLargerThanAPanelIconGainAPanelSizedCopy) {
    struct Case {
        std::uint32_t width, height;
        std::vector<std::pair<int, int>> sizes;
    };
    const std::vector<Case> cases{
        {16, 16, {{16, 16}}},
        {32, 32, {{32, 32}}},
        {320, 320, {{320, 320}, {32, 32}}},
        {100, 50, {{100, 50}, {32, 16}}},
        {1000, 1, {{1000, 1}, {32, 1}}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> pixels(std::size_t{c.width} * c.height * 4, 0x80);
        std::vector<std::pair<int, int>> sizes;
        for (const Pixmap& p : iconPixmaps(RgbaImage{c.width, c.height, pixels})) {
            sizes.emplace_back(p.width, p.height);
            EXPECT_EQ(p.argb.size(), std::size_t(p.width) * p.height * 4);
        }
        EXPECT_EQ(sizes, c.sizes) << c.width << " x " << c.height;
    }
}

TEST(TraySniPixmaps, TheCopyAveragesCoverageAndTransparentPixelsLendNoColour) {
    // Left half opaque red, right half: every other pixel fully transparent green, the rest
    // opaque blue. The copy is red on the left and pure blue at half coverage on the right.
    constexpr std::uint32_t side = 320;
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            const std::array<std::uint8_t, 4> rgba =
                x < side / 2  ? std::array<std::uint8_t, 4>{255, 0, 0, 255}
                : (x + y) % 2 ? std::array<std::uint8_t, 4>{0, 255, 0, 0}
                              : std::array<std::uint8_t, 4>{0, 0, 255, 255};
            pixels.insert(pixels.end(), rgba.begin(), rgba.end());
        }
    }
    const auto pixmaps = iconPixmaps(RgbaImage{side, side, pixels});
    ASSERT_EQ(pixmaps.size(), 2u);
    const auto argbAt = [&](int x, int y) {
        const auto* p = &pixmaps[1].argb[(std::size_t(y) * 32 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(argbAt(0, 0), (std::vector<int>{255, 255, 0, 0}));
    EXPECT_EQ(argbAt(15, 31), (std::vector<int>{255, 255, 0, 0}));
    EXPECT_EQ(argbAt(16, 0), (std::vector<int>{128, 0, 0, 255}));
    EXPECT_EQ(argbAt(31, 31), (std::vector<int>{128, 0, 0, 255}));
}

TEST(TraySniProperties, TheProgramsIconAndTheShellsIcon) {
    const std::vector<std::uint8_t> pixel{1, 2, 3, 4};
    const ItemFacts program{"com.vornika.app", iconPixmaps(RgbaImage{1, 1, pixel}), "/MenuBar",
                            true};
    ItemFacts shell{"com.vornika.app.main", {}, std::nullopt, true};
    ItemFacts leftPressOff = program;
    leftPressOff.menuOnLeftPress = false;

    struct Case {
        const ItemFacts* item;
        const char* name;
        const char* expected;  // nullptr: the item has no such property
    };
    const std::vector<Case> cases{
        {&program, "Category", "'ApplicationStatus'"},
        {&program, "Id", "'com.vornika.app'"},
        {&shell, "Id", "'com.vornika.app.main'"},
        {&program, "Title", "''"},
        {&shell, "Title", "''"},
        {&program, "Status", "'Active'"},
        {&program, "WindowId", "0"},
        {&program, "IconName", "''"},
        {&program, "IconPixmap", "[(1, 1, [byte 0x04, 0x01, 0x02, 0x03])]"},
        {&shell, "IconPixmap", "@a(iiay) []"},
        {&program, "ToolTip", "('', @a(iiay) [], '', '')"},
        {&program, "ItemIsMenu", "true"},
        {&leftPressOff, "ItemIsMenu", "false"},
        {&shell, "ItemIsMenu", "false"},
        {&program, "Menu", "objectpath '/MenuBar'"},
        {&shell, "Menu", nullptr},
        {&program, "NoSuchProperty", nullptr},
        {&program, "", nullptr},
    };
    for (const Case& c : cases) {
        const Variant value = own(itemProperty(*c.item, c.name));
        if (!c.expected) {
            EXPECT_EQ(value, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(text(value), c.expected) << c.name;
    }
}

TEST(TraySniProperties, EveryPropertyTheInterfaceListsHasAValueOfItsType) {
    const std::vector<std::uint8_t> pixel{1, 2, 3, 4};
    for (const bool withMenu : {true, false}) {
        const ItemFacts item{"id", iconPixmaps(RgbaImage{1, 1, pixel}),
                             withMenu ? std::optional<std::string>("/MenuBar") : std::nullopt,
                             true};
        GError* error = nullptr;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(itemInterfaceXml(withMenu), &error);
        ASSERT_NE(node, nullptr) << error->message;
        int properties = 0;
        for (GDBusPropertyInfo** p = node->interfaces[0]->properties; *p; ++p, ++properties) {
            const Variant value = own(itemProperty(item, (*p)->name));
            ASSERT_NE(value, nullptr) << (*p)->name;
            EXPECT_STREQ(g_variant_get_type_string(value.get()), (*p)->signature) << (*p)->name;
        }
        EXPECT_EQ(properties, withMenu ? 15 : 14);
        g_dbus_node_info_unref(node);
    }
}

TEST(TraySniEvents, HostCallsStandForPressesAndReleases) {
    using Pair = std::vector<std::pair<MouseButton, ButtonState>>;
    const auto clicks = [](MouseButton button) {
        return Pair{{button, ButtonState::Down}, {button, ButtonState::Up}};
    };
    struct Case {
        const char* method;
        const char* parameters;
        Pair expected;
    };
    const std::vector<Case> cases{
        {"Activate", "(10, 20)", clicks(MouseButton::Left)},
        {"SecondaryActivate", "(-1, 0)", clicks(MouseButton::Middle)},
        {"ContextMenu", "(0, 0)", clicks(MouseButton::Right)},
        {"Scroll", "(1, 'vertical')", {}},
        {"ProvideXdgActivationToken", "('token',)", {}},
        {"Activate", "('x', 'y')", {}},
        {"Activate", "(1,)", {}},
        {"activate", "(1, 2)", {}},
        {"", "(1, 2)", {}},
    };
    for (const Case& c : cases) {
        const Variant parameters = own(g_variant_new_parsed(c.parameters));
        Pair seen;
        for (const TrayEvent& event : eventsForItemCall(c.method, parameters.get())) {
            EXPECT_EQ(event.kind, TrayEventKind::Click);
            seen.emplace_back(event.button, event.buttonState);
        }
        EXPECT_EQ(seen, c.expected) << c.method << " " << c.parameters;
    }
    EXPECT_TRUE(eventsForItemCall("Activate", nullptr).empty());

    Pair opening;
    for (const TrayEvent& event : menuOpeningEvents()) {
        opening.emplace_back(event.button, event.buttonState);
    }
    EXPECT_EQ(opening, clicks(MouseButton::Right));
}

TEST(TraySniEvents, OnlyANonEmptyProvidedTokenIsKept) {
    struct Case {
        const char* method;
        const char* parameters;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {"ProvideXdgActivationToken", "('sway-token-1',)", "sway-token-1"},
        {"ProvideXdgActivationToken", "('',)", std::nullopt},
        {"ProvideXdgActivationToken", "(1,)", std::nullopt},
        {"ProvideXdgActivationToken", "('a', 'b')", std::nullopt},
        {"Activate", "(1, 2)", std::nullopt},
    };
    for (const Case& c : cases) {
        const Variant parameters = own(g_variant_new_parsed(c.parameters));
        EXPECT_EQ(activationToken(c.method, parameters.get()), c.expected) << c.parameters;
    }
    EXPECT_EQ(activationToken("ProvideXdgActivationToken", nullptr), std::nullopt);
}

TEST(TraySniEvents, AboutToShowAlwaysCountsAndOpenedOnlyWhileTheMenuIsNotKnownOpen) {
    // 'A' AboutToShow on the root, 'o' "opened", 'c' "closed", 'x' another event; '+' where
    // the call counts as a click.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"AocAoc", "+  +  "},  // AboutToShow and then "opened", each time: once per opening
        {"ococ", "+ + "},      // only the events: once per opening
        {"AAA", "+++"},        // only AboutToShow: no "closed" ever comes, each counts
        {"oAc", "++ "},        // "opened" first: the AboutToShow after it counts as well
        {"oxoco", "+   +"},    // another event changes nothing
    };
    for (const auto& [calls, expected] : cases) {
        MenuOpenings openings;
        std::string seen;
        for (const char call : calls) {
            const bool opening = call == 'A'   ? openings.aboutToShow()
                                 : call == 'o' ? openings.event("opened")
                                 : call == 'c' ? openings.event("closed")
                                               : openings.event("hovered");
            seen += opening ? '+' : ' ';
        }
        EXPECT_EQ(seen, expected) << calls;
    }
}

TEST(TraySniMenu, UnderscoresAreLiteralInLabels) {
    EXPECT_EQ(menuLabel("Quit"), "Quit");
    EXPECT_EQ(menuLabel("_a__b_"), "__a____b__");
    EXPECT_EQ(menuLabel(""), "");
}

}  // namespace
}  // namespace vornika::shell_gtk::sni

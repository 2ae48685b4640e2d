#include "shell/gtk/tray_sni_protocol.hpp"

#include <algorithm>
#include <array>

namespace vornika::shell_gtk::sni {
namespace {

Pixmap toArgb(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba) {
    Pixmap pixmap{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), {}};
    pixmap.argb.resize(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < pixmap.argb.size(); i += 4) {
        pixmap.argb[i] = rgba[i + 3];
        pixmap.argb[i + 1] = rgba[i];
        pixmap.argb[i + 2] = rgba[i + 1];
        pixmap.argb[i + 3] = rgba[i + 2];
    }
    return pixmap;
}

// A box filter over premultiplied colour, so that transparent pixels lend no colour to the
// edges; each target pixel averages the source pixels its area covers.
std::vector<std::uint8_t> shrink(const RgbaImage& image, std::uint32_t width,
                                 std::uint32_t height) {
    std::vector<std::uint8_t> out(std::size_t{width} * height * 4);
    for (std::uint32_t ty = 0; ty < height; ++ty) {
        const std::uint32_t y0 = ty * image.height / height;
        const std::uint32_t y1 = std::max(y0 + 1, (ty + 1) * image.height / height);
        for (std::uint32_t tx = 0; tx < width; ++tx) {
            const std::uint32_t x0 = tx * image.width / width;
            const std::uint32_t x1 = std::max(x0 + 1, (tx + 1) * image.width / width);
            std::array<std::uint64_t, 4> sum{};
            for (std::uint32_t y = y0; y < y1; ++y) {
                for (std::uint32_t x = x0; x < x1; ++x) {
                    const std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += std::uint64_t{p[c]} * p[3];
                    sum[3] += p[3];
                }
            }
            const std::uint64_t count = std::uint64_t{y1 - y0} * (x1 - x0);
            std::uint8_t* q = &out[(std::size_t{ty} * width + tx) * 4];
            for (int c = 0; c < 3; ++c) {
                q[c] = sum[3] == 0 ? 0 : static_cast<std::uint8_t>((sum[c] + sum[3] / 2) / sum[3]);
            }
            q[3] = static_cast<std::uint8_t>((sum[3] + count / 2) / count);
        }
    }
    return out;
}

GVariant* pixmapsVariant(const std::vector<Pixmap>& pixmaps) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const Pixmap& pixmap : pixmaps) {
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(),
                                                    pixmap.argb.size(), 1);
        g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height, bytes);
    }
    return g_variant_builder_end(&builder);
}

std::vector<TrayEvent> pressAndRelease(MouseButton button) {
    return {TrayEvent{{}, TrayEventKind::Click, button, ButtonState::Down},
            TrayEvent{{}, TrayEventKind::Click, button, ButtonState::Up}};
}

constexpr char kXmlHead[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
)xml";
constexpr char kXmlMenu[] = R"xml(    <property name="Menu" type="o" access="read"/>
)xml";
constexpr char kXmlTail[] = R"xml(    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/>
    </method>
    <method name="ProvideXdgActivationToken">
      <arg name="token" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>
)xml";

}  // namespace

std::vector<Pixmap> iconPixmaps(const RgbaImage& image) {
    std::vector<Pixmap> pixmaps{toArgb(image.width, image.height, image.pixels.data())};
    const std::uint32_t longer = std::max(image.width, image.height);
    if (longer > kPanelIconSize) {
        const auto scaled = [&](std::uint32_t side) {
            return std::max<std::uint32_t>(
                1, static_cast<std::uint32_t>(std::uint64_t{side} * kPanelIconSize / longer));
        };
        const std::uint32_t width = scaled(image.width);
        const std::uint32_t height = scaled(image.height);
        const std::vector<std::uint8_t> small = shrink(image, width, height);
        pixmaps.push_back(toArgb(width, height, small.data()));
    }
    return pixmaps;
}

GVariant* itemProperty(const ItemFacts& item, std::string_view name) {
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(item.id.c_str());
    // The icons have no title: panels show it as a tooltip.
    if (name == "Title") return g_variant_new_string("");
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconPixmap") return pixmapsVariant(item.pixmaps);
    if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
        name == "AttentionMovieName") {
        return g_variant_new_string("");
    }
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return pixmapsVariant({});
    if (name == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", pixmapsVariant({}), "", "");
    if (name == "ItemIsMenu") {
        return g_variant_new_boolean(item.menuPath.has_value() && item.menuOnLeftPress);
    }
    if (name == "Menu" && item.menuPath && g_variant_is_object_path(item.menuPath->c_str())) {
        return g_variant_new_object_path(item.menuPath->c_str());
    }
    return nullptr;
}

const char* itemInterfaceXml(bool withMenu) {
    static const std::string with = std::string(kXmlHead) + kXmlMenu + kXmlTail;
    static const std::string without = std::string(kXmlHead) + kXmlTail;
    return withMenu ? with.c_str() : without.c_str();
}

// The click mapping. Hosts draw the menu themselves, so the program's presses reach us as calls:
// - the menu opening (AboutToShow on the menu's root, or its "opened" event) is the right-button
//   press that opens the menu, delivered as a right press and release;
// - Activate (a primary click) is a left press and release, SecondaryActivate (a middle click)
//   a middle press and release;
// - ContextMenu, from hosts that draw no menu, is a right press and release: the window comes
//   back, but the menu cannot open there, for the item has no menu of its own to pop up;
// - Scroll does nothing.
// An item with a menu that opens on a left press says ItemIsMenu, so hosts open the menu on
// the left button too, and that opening is again a right press and release.
std::vector<TrayEvent> eventsForItemCall(std::string_view method, GVariant* parameters) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ii)"))) return {};
    if (method == "Activate") return pressAndRelease(MouseButton::Left);
    if (method == "SecondaryActivate") return pressAndRelease(MouseButton::Middle);
    if (method == "ContextMenu") return pressAndRelease(MouseButton::Right);
    return {};
}

std::optional<std::string> activationToken(std::string_view method, GVariant* parameters) {
    if (method != "ProvideXdgActivationToken" || !parameters ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
        return std::nullopt;
    }
    const gchar* token = nullptr;
    g_variant_get(parameters, "(&s)", &token);
    if (!*token) return std::nullopt;
    return std::string(token);
}

std::vector<TrayEvent> menuOpeningEvents() { return pressAndRelease(MouseButton::Right); }

bool MenuOpenings::aboutToShow() {
    open_ = true;
    return true;
}

bool MenuOpenings::event(std::string_view eventName) {
    if (eventName == "closed") {
        open_ = false;
    } else if (eventName == "opened" && !open_) {
        open_ = true;
        return true;
    }
    return false;
}

std::string menuLabel(std::string_view label) {
    std::string text;
    for (const char c : label) {
        if (c == '_') text += '_';
        text += c;
    }
    return text;
}

}  // namespace vornika::shell_gtk::sni

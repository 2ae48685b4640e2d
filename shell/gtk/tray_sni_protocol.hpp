#pragma once
// What a StatusNotifierItem says and does, apart from the bus: the pictures it hands out, its
// properties, and the pointer events that a host's calls stand for. Plain functions of their
// input, so tests and fuzzing reach them without a session bus.

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/rgba_image.hpp"
#include "shell/desktop_shell.hpp"

namespace vornika::shell_gtk::sni {

// ARGB32, each pixel's four bytes in network byte order (A, R, G, B), not premultiplied.
struct Pixmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> argb;
};

// The size hosts draw tray icons at, at most; a larger image also goes out scaled to it.
inline constexpr std::uint32_t kPanelIconSize = 32;

// The image at its own size and, when it is larger than a panel icon, a copy scaled down to
// fit kPanelIconSize. The image must be well formed (pixel count matching its size).
std::vector<Pixmap> iconPixmaps(const RgbaImage& image);

struct ItemFacts {
    std::string id;
    std::vector<Pixmap> pixmaps;
    std::optional<std::string> menuPath;  // object path of the item's menu; none without one
    bool menuOnLeftPress = true;
};

// The value (floating) of one property of org.kde.StatusNotifierItem, or nullptr for a name
// the item does not have. Without a menu the item has no Menu property at all.
GVariant* itemProperty(const ItemFacts& item, std::string_view name);

// The introspection data of org.kde.StatusNotifierItem; `withMenu` lists the Menu property.
const char* itemInterfaceXml(bool withMenu);

// The pointer events that a method call of org.kde.StatusNotifierItem stands for, each a press
// and its release. `parameters` is the call's argument tuple; any other shape gives none.
std::vector<TrayEvent> eventsForItemCall(std::string_view method, GVariant* parameters);

// The token of a ProvideXdgActivationToken call (a non-empty string argument), for the host's
// next call; none for any other call.
std::optional<std::string> activationToken(std::string_view method, GVariant* parameters);

// A host opening the item's menu stands for a right-button press and release.
std::vector<TrayEvent> menuOpeningEvents();

// Which announcements of a menu opening count as a click. Hosts announce an opening by
// AboutToShow on the menu's root, by an "opened" event, or by both, and some never send
// "closed" (waybar sends AboutToShowGroup, which reaches the root as AboutToShow, and nothing
// else), so AboutToShow always counts; an "opened" counts only when no AboutToShow or "opened"
// came since the last "closed". A host that sends "opened" before AboutToShow is counted
// twice, which is harmless: the click shows, sizes and focuses the window again.
class MenuOpenings {
public:
    bool aboutToShow();                      // always true
    bool event(std::string_view eventName);  // true: an "opened" that counts

private:
    bool open_ = false;
};

// A menu label for the menu protocol, in which "_" marks a mnemonic.
std::string menuLabel(std::string_view label);

}  // namespace vornika::shell_gtk::sni

// The tray item's answers to any process on the session bus: method calls with any arguments,
// property reads of any name and menu events in any order. A call stands for nothing or for one
// press and its release; unknown properties are refused, known ones always answered; a menu
// counts as opened anew only after it was closed.

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/app_context.hpp"
#include "fuzz/fuzz_checks.hpp"
#include "shell/gtk/tray_sni_protocol.hpp"

namespace {

using namespace vornika;
using fuzzing::require;
namespace sni = shell_gtk::sni;

struct VariantDeleter {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

std::string_view takeLine(std::string_view& input) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(std::min(end + 1, input.size()));
    return line;
}

const sni::ItemFacts& item() {
    static const sni::ItemFacts facts{"com.vornika.app", "Vornika", sni::iconPixmaps(trayImage()),
                                      "/MenuBar", true};
    return facts;
}

bool isKnownProperty(std::string_view name) {
    constexpr std::string_view known[] = {"Category",
                                          "Id",
                                          "Title",
                                          "Status",
                                          "WindowId",
                                          "IconPixmap",
                                          "IconName",
                                          "OverlayIconName",
                                          "AttentionIconName",
                                          "AttentionMovieName",
                                          "OverlayIconPixmap",
                                          "AttentionIconPixmap",
                                          "ToolTip",
                                          "ItemIsMenu",
                                          "Menu"};
    return std::find(std::begin(known), std::end(known), name) != std::end(known);
}

void checkCall(std::string_view method, GVariant* parameters) {
    const auto events = sni::eventsForItemCall(method, parameters);
    if (events.empty()) return;
    require(events.size() == 2, "a call stands for one press and its release");
    require(events[0].kind == TrayEventKind::Click && events[1].kind == TrayEventKind::Click,
            "both are clicks");
    require(events[0].buttonState == ButtonState::Down && events[1].buttonState == ButtonState::Up,
            "the press comes before the release");
    require(events[0].button == events[1].button, "of the same button");
    require(parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ii)")),
            "only a call with a position stands for a click");
}

void checkProperty(std::string_view name) {
    GVariant* value = sni::itemProperty(item(), name);
    require((value != nullptr) == isKnownProperty(name), "known properties, and only they, answer");
    if (value) g_variant_unref(g_variant_ref_sink(value));
}

// "opened", "closed" or anything else, separated by ','; "+" stands for AboutToShow.
void checkMenuEvents(std::string_view events) {
    sni::MenuOpenings openings;
    bool open = false;
    while (!events.empty()) {
        const std::size_t end = std::min(events.find(','), events.size());
        const std::string_view name = events.substr(0, end);
        events.remove_prefix(std::min(end + 1, events.size()));
        if (name == "+") {
            require(openings.aboutToShow(), "AboutToShow always opens the menu");
            open = true;
            continue;
        }
        const bool opened = openings.event(name);
        require(!opened || (name == "opened" && !open), "an opening counts once until closed");
        if (opened) open = true;
        if (name == "closed") open = false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Method name, newline, property name, newline, menu events, newline, the call's arguments
    // in GVariant's text form.
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string method(takeLine(input));
    const std::string property(takeLine(input));
    const std::string_view events = takeLine(input);
    const std::string arguments(input);

    checkProperty(property);
    checkMenuEvents(events);

    GError* error = nullptr;
    VariantPtr parameters(g_variant_parse(nullptr, arguments.c_str(),
                                          arguments.c_str() + arguments.size(), nullptr, &error));
    g_clear_error(&error);
    checkCall(method, parameters.get());
    checkCall(method, nullptr);
    return 0;
}

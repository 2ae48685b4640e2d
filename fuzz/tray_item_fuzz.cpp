// The tray item's answers to any process on the session bus: method calls with any arguments,
// property reads of any name and menu events in any order. A call stands for nothing, for one
// press and its release, or for a kept activation token, never two of these; unknown properties
// are refused, known ones always answered, and the title is empty; no stream of menu events
// makes more clicks than announcements of openings allow.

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
    static const sni::ItemFacts facts{"com.vornika.app", sni::iconPixmaps(trayImage()), "/MenuBar",
                                      true};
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

void checkToken(std::string_view method, GVariant* parameters) {
    const auto token = sni::activationToken(method, parameters);
    if (!token) return;
    require(sni::eventsForItemCall(method, parameters).empty(), "a token is not a click");
    require(method == "ProvideXdgActivationToken" &&
                g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")),
            "only ProvideXdgActivationToken with one string hands over a token");
    const gchar* sent = nullptr;
    g_variant_get(parameters, "(&s)", &sent);
    require(!token->empty() && *token == sent, "the token kept is the one sent, never empty");
}

void checkProperty(std::string_view name) {
    GVariant* value = sni::itemProperty(item(), name);
    require((value != nullptr) == isKnownProperty(name), "known properties, and only they, answer");
    if (!value) return;
    g_variant_ref_sink(value);
    if (name == "Title") require(g_str_equal(g_variant_get_string(value, nullptr), ""), "no title");
    g_variant_unref(value);
}

// "opened", "closed" or anything else, separated by ','; "+" stands for AboutToShow. Hosts
// announce each opening of the menu, and some never say it closed, so every AboutToShow is a
// click; but repeating "opened" must not make clicks: at most one between two "closed".
void checkMenuEvents(std::string_view events) {
    sni::MenuOpenings openings;
    int openedClicksSinceClosed = 0;
    while (!events.empty()) {
        const std::size_t end = std::min(events.find(','), events.size());
        const std::string_view name = events.substr(0, end);
        events.remove_prefix(std::min(end + 1, events.size()));
        if (name == "+") {
            require(openings.aboutToShow(), "every AboutToShow is a click");
            continue;
        }
        const bool click = openings.event(name);
        require(!click || name == "opened", "of the events, only \"opened\" is a click");
        if (click) ++openedClicksSinceClosed;
        require(openedClicksSinceClosed <= 1, "one \"opened\" click at most until \"closed\"");
        if (name == "closed") openedClicksSinceClosed = 0;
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
    checkToken(method, parameters.get());
    return 0;
}

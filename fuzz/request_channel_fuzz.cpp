// The request channel with any message, window label and document address, on the program's
// real configuration and permission table, with the real dialog and notification services
// behind a recording desktop. Every request gets exactly one reply; a request from a document
// outside the program's origin, as GLib's URI parser reads the address, reaches no service and
// no command.

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/app_context.hpp"
#include "documents/origin_address.hpp"
#include "fuzz/fuzz_checks.hpp"
#include "shell/document_origin.hpp"
#include "shell/request_channel.hpp"
#include "shell/services/dialog_service.hpp"
#include "shell/services/notification_service.hpp"
#include "src/commands/command_handler.hpp"
#include "tests/support/recording_shell.hpp"

namespace {

using namespace vornika;
using fuzzing::require;

// Keeps each dialog's answer for later, as a user who has not closed it yet.
class HeldDialogs final : public DialogPresenter {
public:
    explicit HeldDialogs(std::vector<DialogDone>& held) : held_(held) {}
    void present(DialogSpec, std::optional<WindowHandle>, DialogDone done) override {
        held_.push_back(std::move(done));
    }

private:
    std::vector<DialogDone>& held_;
};

class SilentNotifier final : public Notifier {
public:
    void show(const Notification&) override {}
};

// Notes that a request got through to a service, then lets the real one answer it.
class Watched final : public Service {
public:
    Watched(std::unique_ptr<Service> inner, bool& reached)
        : inner_(std::move(inner)), reached_(reached) {}
    std::string_view family() const override { return inner_->family(); }
    bool handle(DesktopShell& shell, const ServiceRequest& request, ReplyFn reply) override {
        reached_ = true;
        return inner_->handle(shell, request, std::move(reply));
    }

private:
    std::unique_ptr<Service> inner_;
    bool& reached_;
};

MemoryReading fixedMemory() { return MemoryReading{8'000'000'000, 3'000'000'000}; }
MachineTime fixedTime() { return MachineTime{std::chrono::hours(3), std::chrono::minutes(8)}; }

struct World {
    AppContext context = buildAppContext();
    Registrations registrations;
    std::vector<DialogDone> heldDialogs;
    bool reached = false;

    World() {
        registrations.services.push_back(std::make_unique<Watched>(
            std::make_unique<DialogService>(context.package.name,
                                            std::make_unique<HeldDialogs>(heldDialogs)),
            reached));
        registrations.services.push_back(std::make_unique<Watched>(
            std::make_unique<NotificationService>("Vornika", std::make_shared<SilentNotifier>()),
            reached));
        registrations.commands = [this](std::string_view name, const nlohmann::json& args) {
            reached = true;
            return handleCommand(name, args, fixedMemory, fixedTime);
        };
    }
};

// GLib's reading of an address, up to its first NUL as a C string ends there.
using Uri = std::unique_ptr<GUri, decltype(&g_uri_unref)>;

Uri parseUri(std::string_view text, GUriFlags flags) {
    const std::string cut(text.substr(0, text.find('\0')));
    return Uri(g_uri_parse(cut.c_str(), flags, nullptr), g_uri_unref);
}

// Judged apart from the channel's rule, by GLib's parser: the address names the same scheme and
// host as `origin` (without regard to case, as URIs compare them), with no user and no port.
bool namesOrigin(GUri* uri, std::string_view origin) {
    const Uri own = parseUri(origin, G_URI_FLAGS_NONE);
    require(own != nullptr && g_uri_get_host(own.get()) != nullptr, "the origin is a URI");
    return uri != nullptr && g_uri_get_host(uri) != nullptr && g_uri_get_userinfo(uri) == nullptr &&
           g_uri_get_port(uri) == g_uri_get_port(own.get()) &&
           g_ascii_strcasecmp(g_uri_get_scheme(uri), g_uri_get_scheme(own.get())) == 0 &&
           g_ascii_strcasecmp(g_uri_get_host(uri), g_uri_get_host(own.get())) == 0;
}

// What GLib makes of an address at its most lenient: percent signs kept as they are, and
// spaces and control characters let through.
bool leniently(std::string_view address, std::string_view origin) {
    return namesOrigin(
        parseUri(address, GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED)).get(),
        origin);
}

// The shared origin rule against GLib, both ways: whatever it accepts names our origin; and
// every well-formed address of our origin, written out again by GLib with the host as the
// origin spells it, is accepted.
void checkOriginRule(std::string_view address, std::string_view origin) {
    require(!isUnderOrigin(address, origin) || leniently(address, origin),
            "an address the origin rule accepts names the origin's scheme and host");
    const Uri uri = parseUri(address, G_URI_FLAGS_ENCODED);
    const Uri own = parseUri(origin, G_URI_FLAGS_NONE);
    if (!namesOrigin(uri.get(), origin) ||
        std::strcmp(g_uri_get_host(uri.get()), g_uri_get_host(own.get())) != 0) {
        return;
    }
    const std::unique_ptr<char, decltype(&g_free)> written(g_uri_to_string(uri.get()), g_free);
    require(isUnderOrigin(written.get(), origin),
            "the origin rule accepts every well-formed address of the origin");
}

// The next line of the input, without its newline; the rest when there is no newline.
std::string_view takeLine(std::string_view& input) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(std::min(end + 1, input.size()));
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    static testing::RecordingShell shell;
    static WakeNotices wakeNotices;
    static RequestChannel channel(world.context, world.registrations, std::string(kDocumentOrigin),
                                  wakeNotices);

    // The window's label, a newline, the sending document's address, a newline, the message.
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string window(takeLine(input));
    const std::string address(takeLine(input));
    const std::string_view message = input;

    world.reached = false;
    world.heldDialogs.clear();
    int replies = 0;
    bool refused = false;
    std::string refusal;
    channel.receive(shell, message, RequestSource{window, window, WindowHandle{7}, address},
                    [&](Result<nlohmann::json> reply) {
                        ++replies;
                        if (reply) return;
                        refused = true;
                        refusal = reply.error().message;
                    });
    // Closing the dialogs that were opened settles the requests still waiting for them.
    for (auto& done : world.heldDialogs) done(true);

    require(replies == 1, "every request gets exactly one reply");
    require(!world.reached || leniently(address, kDocumentOrigin),
            "a request from outside the program's origin reaches no service or command");
    require(!refused || !refusal.empty(), "a refusal says why");
    // Both platforms' origins: this rule is shared.
    checkOriginRule(address, kDocumentOrigin);
    checkOriginRule(address, "http://vornika.localhost");
    shell.calls.clear();
    return 0;
}

// A stand-in for the program that makes the shell's inner workings visible to end-to-end tests:
// it shows a page that exercises the request channel and reports back, and it prints every tray
// and menu event it receives on its standard output, one line each.
//
//   REPORT <json>               what the page saw (see probe_page.html)
//   TRAY <icon> <kind> <button> <state>
//   MENU <item>                 of "size", "hide", "show", "quit" and "close" (which destroys the
//                               window, as its close box does)
//   MADE                        start-up has made the probe's service, before building the shell
//   STARTED <display> <plugs>   the shell has started that service: whether the toolkit had a
//                               display open then ("display" or "no-display") and how many
//                               XEmbed tray icons it had made ("plugs=N"), both done by the build
//   READY <icon>                the setup step has made the probe's tray icon
//   EXIT <status>               the process is about to end; it stops itself first (SIGSTOP)
//                               and ends once it is continued (SIGCONT)

#include <brotli/encode.h>
#include <gtk/gtk.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/app_context.hpp"
#include "shell/shell_application.hpp"
#include "support/fatal.hpp"

namespace {

using namespace vornika;

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

const char* name(TrayEventKind kind) {
    switch (kind) {
        case TrayEventKind::Click:
            return "click";
        case TrayEventKind::DoubleClick:
            return "doubleClick";
        case TrayEventKind::Enter:
            return "enter";
        case TrayEventKind::Move:
            return "move";
        case TrayEventKind::Leave:
            return "leave";
    }
    return "?";
}

const char* name(MouseButton button) {
    switch (button) {
        case MouseButton::Left:
            return "left";
        case MouseButton::Right:
            return "right";
        case MouseButton::Middle:
            return "middle";
    }
    return "?";
}

// Linked with --wrap=_Exit: the shell's last step, after shutdown(), comes here instead of
// ending the process at once. The process stops while it still holds its display connection and
// its bus names, so a test sees what the shell itself removed: a dead client's icons and
// windows would be removed by the display server and the bus anyway.
extern "C" [[noreturn]] void __real__Exit(int status);
extern "C" [[noreturn]] void __wrap__Exit(int status) {
    say("EXIT " + std::to_string(status));
    std::raise(SIGSTOP);
    __real__Exit(status);
}

// The toolkit's top-level windows that are XEmbed plugs: on an X11 tray, one per status icon.
// (By type name: the plug's header brings in Xlib's macros.)
int trayPlugs() {
    const GType plug = g_type_from_name("GtkPlug");
    if (!gdk_display_get_default() || !plug) return 0;
    GList* windows = gtk_window_list_toplevels();
    int plugs = 0;
    for (GList* entry = windows; entry; entry = entry->next)
        plugs += g_type_is_a(G_OBJECT_TYPE(entry->data), plug);
    g_list_free(windows);
    return plugs;
}

// Tells when the shell starts its services, and what the build had done by then.
class ProbeService final : public Service {
public:
    std::string_view family() const override { return "probe"; }
    bool handle(DesktopShell&, const ServiceRequest&, ReplyFn) override { return false; }
    void start() override {
        say(std::string("STARTED ") + (gdk_display_get_default() ? "display" : "no-display") +
            " plugs=" + std::to_string(trayPlugs()));
    }
};

// The page, compressed the way the program's own documents are.
std::vector<std::uint8_t> compressedPage(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) fatal(std::string("cannot read the probe page ") + path);
    const std::string page{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(page.size()));
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, 22, BROTLI_MODE_TEXT, page.size(),
                               reinterpret_cast<const std::uint8_t*>(page.data()), &size,
                               out.data())) {
        fatal("cannot compress the probe page");
    }
    out.resize(size);
    return out;
}

// What the window's close box does, the window manager aside: the window is destroyed.
void closeProbeWindow() {
    GList* windows = gtk_window_list_toplevels();
    for (GList* entry = windows; entry; entry = entry->next) {
        if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(entry->data)), "Shell probe") == 0)
            gtk_widget_destroy(GTK_WIDGET(entry->data));
    }
    g_list_free(windows);
}

Status installProbeTray(DesktopShell& shell, const AppContext& context) {
    std::vector<MenuItem> items;
    for (const char* id : {"size", "hide", "show", "quit", "close"}) {
        auto item = shell.createMenuItem(id, id, true, std::nullopt);
        if (!item) return item.error();
        items.push_back(*item);
    }
    auto menu = shell.createMenu(std::move(items));
    if (!menu) return menu.error();

    TrayIconSpec details;
    details.image = *context.windowIcon;
    details.menu = *menu;
    details.onMenu = [](DesktopShell& shell, const MenuItemEvent& event) {
        say("MENU " + event.id);
        const auto window = shell.getWindow("main");
        if (!window) fatal("no window main");
        if (event.id == "size") {
            (void)shell.setWindowSize(*window, 500, 300);
            (void)shell.focusWindow(*window);
        } else if (event.id == "hide") {
            (void)shell.hideWindow(*window);
        } else if (event.id == "show") {
            (void)shell.showWindow(*window);
        } else if (event.id == "quit") {
            (void)shell.requestExit(0);
        } else if (event.id == "close") {
            closeProbeWindow();
        }
    };
    details.onTray = [](DesktopShell&, const TrayEvent& event) {
        say(std::string("TRAY ") + event.iconId + " " + name(event.kind) + " " +
            name(event.button) + " " + (event.buttonState == ButtonState::Down ? "down" : "up"));
    };
    auto id = shell.createTrayIcon(std::move(details));
    if (!id) return id.error();
    say("READY " + *id);
    return success();
}

}  // namespace

int main(int argc, char** argv) {
    prepareShellProcess();
    if (argc != 2) fatal("usage: shell_probe <page.html>");
    static const std::vector<std::uint8_t> page = compressedPage(argv[1]);
    static const std::array<BundleEntry, 1> documents{BundleEntry{"/index.html", page}};

    static AppContext context = buildAppContext();
    context.documents = ResourceBundle(documents);
    for (WindowEntry& window : context.config.windows) window.title = "Shell probe";

    Registrations registrations;
    registrations.services.push_back(std::make_unique<ProbeService>());
    say("MADE");
    registrations.setup = installProbeTray;
    registrations.commands = [](std::string_view command,
                                const nlohmann::json& args) -> std::optional<nlohmann::json> {
        if (command == "probe_echo") return args;
        if (command == "probe_report") {
            say("REPORT " + args.dump());
            return nlohmann::json();
        }
        return std::nullopt;
    };
    auto application = buildShell(std::move(registrations), context);
    if (!application) fatal(application.error().message);
    application.value()->run();
}

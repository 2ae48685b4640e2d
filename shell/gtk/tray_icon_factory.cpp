// Which kind of notification area the program's icons go to, decided once when the first icon
// is made: a panel watching for StatusNotifierItems when there is one; else on X11 the XEmbed
// tray; else (Wayland without a panel yet) StatusNotifierItems all the same, ready for a panel
// that starts later. Without a session bus and without X11 there is no tray to be in.

#include <gtk/gtk.h>

#include <string>

#include "shell/gtk/tray_backends.hpp"
// Last: Xlib defines Status as a macro, and the program's headers use that name.
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace vornika::shell_gtk {
namespace {

enum class TrayBackend { StatusNotifier, XEmbed, Absent };

class AbsentTrayIcon final : public NativeTrayIcon {};

bool onX11() {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display);
#else
    return false;
#endif
}

TrayBackend chooseBackend() {
    const SessionBusState bus = probeSessionBus();
    if (bus.watcherPresent) return TrayBackend::StatusNotifier;
    if (onX11()) return TrayBackend::XEmbed;
    return bus.reachable ? TrayBackend::StatusNotifier : TrayBackend::Absent;
}

}  // namespace

Result<std::unique_ptr<NativeTrayIcon>> createNativeTrayIcon(NativeTrayIconDetails details) {
    const RgbaImage& image = details.image;
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != std::size_t{image.width} * image.height * 4) {
        return Error{"tray icon image is empty or its pixel count does not match " +
                     std::to_string(image.width) + " x " + std::to_string(image.height)};
    }
    static const TrayBackend backend = chooseBackend();
    switch (backend) {
        case TrayBackend::StatusNotifier:
            return createStatusNotifierItem(std::move(details));
        case TrayBackend::XEmbed:
            return createXembedTrayIcon(std::move(details));
        case TrayBackend::Absent:
            break;
    }
    return std::unique_ptr<NativeTrayIcon>(std::make_unique<AbsentTrayIcon>());
}

}  // namespace vornika::shell_gtk

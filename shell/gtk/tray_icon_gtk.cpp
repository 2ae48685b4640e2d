// Notification-area icons on GTK 3 with X11 trays (XEmbed): GtkStatusIcon, which reports each
// press and release of every button, as the program needs.

#include <gtk/gtk.h>

#include <optional>

#include "shell/gtk/image_conversion.hpp"
#include "shell/gtk/tray_backends.hpp"
// Last: Xlib defines Status as a macro, and the program's headers use that name.
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

// GtkStatusIcon is deprecated because Wayland has no such tray; X11 trays speak exactly this.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vornika::shell_gtk {
namespace {

std::optional<MouseButton> buttonOf(guint button) {
    switch (button) {
        case 1:
            return MouseButton::Left;
        case 2:
            return MouseButton::Middle;
        case 3:
            return MouseButton::Right;
        default:
            return std::nullopt;
    }
}

class GtkTrayIcon final : public NativeTrayIcon {
public:
    explicit GtkTrayIcon(NativeTrayIconDetails details) : details_(std::move(details)) {
        // The factory has checked the image, so the conversion cannot fail.
        const auto pixbuf = toPixbuf(details_.image);
        icon_ = gtk_status_icon_new_from_pixbuf(pixbuf->get());  // scales to the tray's size
        g_signal_connect(icon_, "button-press-event", G_CALLBACK(onPress), this);
        g_signal_connect(icon_, "button-release-event", G_CALLBACK(onRelease), this);
        watchCrossings();
        if (details_.menu) {
            g_signal_connect(details_.menu, "button-release-event", G_CALLBACK(onMenuRelease),
                             this);
        }
    }

    ~GtkTrayIcon() override {
        if (details_.menu) {
            gtk_menu_popdown(GTK_MENU(details_.menu));
            g_signal_handlers_disconnect_by_data(details_.menu, this);
        }
        if (plug_) g_signal_handlers_disconnect_by_data(plug_, this);
        g_signal_handlers_disconnect_by_data(icon_, this);
        gtk_status_icon_set_visible(icon_, FALSE);
        g_object_unref(icon_);
    }

    GtkTrayIcon(const GtkTrayIcon&) = delete;
    GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;

private:
    void emit(TrayEventKind kind, MouseButton button, ButtonState state) {
        if (details_.onPointer) details_.onPointer(TrayEvent{{}, kind, button, state});
    }

    bool opensMenu(MouseButton button) const {
        return details_.menu && (button == MouseButton::Right ||
                                 (button == MouseButton::Left && details_.menuOnLeftPress));
    }

    static gboolean onPress(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
        auto* self = static_cast<GtkTrayIcon*>(data);
        const auto button = buttonOf(event->button);
        if (!button) return TRUE;
        if (event->type == GDK_2BUTTON_PRESS) {
            self->emit(TrayEventKind::DoubleClick, *button, ButtonState::Down);
            return TRUE;
        }
        if (event->type != GDK_BUTTON_PRESS) return TRUE;
        self->emit(TrayEventKind::Click, *button, ButtonState::Down);
        if (self->opensMenu(*button)) {
            // The open menu grabs the pointer, so the release of this press reaches the menu,
            // not the icon; onMenuRelease reports it for the icon.
            self->menuHeldButton_ = event->button;
            gtk_menu_popup_at_pointer(GTK_MENU(self->details_.menu),
                                      reinterpret_cast<GdkEvent*>(event));
        }
        return TRUE;
    }

    static gboolean onRelease(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
        auto* self = static_cast<GtkTrayIcon*>(data);
        if (const auto button = buttonOf(event->button)) {
            self->emit(TrayEventKind::Click, *button, ButtonState::Up);
        }
        return TRUE;
    }

    static gboolean onMenuRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
        auto* self = static_cast<GtkTrayIcon*>(data);
        if (self->menuHeldButton_ == event->button) {
            self->menuHeldButton_.reset();
            if (const auto button = buttonOf(event->button)) {
                self->emit(TrayEventKind::Click, *button, ButtonState::Up);
            }
        }
        return FALSE;  // the menu still handles its own release
    }

    // X reports crossings that are no real move on or off the icon (grabs, and pairs of leave
    // and enter when the tray rearranges its windows); only a change of where the pointer is
    // counts.
    static gboolean onCrossing(GtkWidget* widget, GdkEventCrossing*, gpointer data) {
        auto* self = static_cast<GtkTrayIcon*>(data);
        const bool inside = pointerInside(widget);
        if (inside == self->pointerInside_) return FALSE;
        self->pointerInside_ = inside;
        self->emit(inside ? TrayEventKind::Enter : TrayEventKind::Leave, MouseButton::Left,
                   ButtonState::Up);
        return FALSE;
    }

    static bool pointerInside(GtkWidget* widget) {
        GdkWindow* window = gtk_widget_get_window(widget);
        if (!window) return false;
        GdkDevice* pointer =
            gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
        int x = 0;
        int y = 0;
        gdk_window_get_device_position(window, pointer, &x, &y, nullptr);
        return x >= 0 && y >= 0 && x < gdk_window_get_width(window) &&
               y < gdk_window_get_height(window);
    }

    static gboolean onMotion(GtkWidget*, GdkEventMotion*, gpointer data) {
        static_cast<GtkTrayIcon*>(data)->emit(TrayEventKind::Move, MouseButton::Left,
                                              ButtonState::Up);
        return FALSE;
    }

    // GtkStatusIcon has no pointer-crossing signals, but on X11 its embedded window is a widget
    // of this process, found through the window id the icon hands out.
    void watchCrossings() {
#ifdef GDK_WINDOWING_X11
        GdkDisplay* display = gdk_display_get_default();
        if (!GDK_IS_X11_DISPLAY(display)) return;
        const guint32 xid = gtk_status_icon_get_x11_window_id(icon_);
        GdkWindow* window = xid ? gdk_x11_window_lookup_for_display(display, xid) : nullptr;
        gpointer widget = nullptr;
        if (window) gdk_window_get_user_data(window, &widget);
        if (!widget || !GTK_IS_WIDGET(widget)) return;
        plug_ = GTK_WIDGET(widget);
        gtk_widget_add_events(
            plug_, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_POINTER_MOTION_MASK);
        g_signal_connect(plug_, "enter-notify-event", G_CALLBACK(onCrossing), this);
        g_signal_connect(plug_, "leave-notify-event", G_CALLBACK(onCrossing), this);
        g_signal_connect(plug_, "motion-notify-event", G_CALLBACK(onMotion), this);
#endif
    }

    NativeTrayIconDetails details_;
    GtkStatusIcon* icon_ = nullptr;
    GtkWidget* plug_ = nullptr;  // owned by icon_
    std::optional<guint> menuHeldButton_;
    bool pointerInside_ = false;
};

}  // namespace

Result<std::unique_ptr<NativeTrayIcon>> createXembedTrayIcon(NativeTrayIconDetails details) {
    return std::unique_ptr<NativeTrayIcon>(std::make_unique<GtkTrayIcon>(std::move(details)));
}

}  // namespace vornika::shell_gtk

"""The real program on a Wayland desk (wayland_session.py: sway, waybar's tray, mako), on the
toolkit's Wayland backend: its window, a countdown to its notification and dialog, its icons in
the panel, the menu's "Hide", "Show" and "Quit", and the click that brings the window back.

How waybar drives the icons: a left or a right click on the program's icon opens its menu, and
the menu opening reaches the program as a click, which shows the window at 600 x 400. waybar
hands the program no activation token; the last test plays a panel that does."""

import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from desktop_session import SessionError, sanitizer_reports, test_main, wait_until
from test_alerts import BODY, SUMMARY, HiddenCount, TimerPage
from wayland_session import PANEL_HEIGHT, SCREEN, WaylandSession

OPTIONS = None
TITLE = "Vornika"
START_SIZE = (800, 600)
CLICK_SIZE = (600, 400)
MENU = ["quit", "hide", "show"]
# Below the panel at its right end: where waybar opens the menus of the tray's icons, clear of
# the program's window, which sway centres.
MENU_BOX = (SCREEN[0] - 200, PANEL_HEIGHT, 200, 160)


def teal_ish(pixel: bytes) -> bool:
    """The stopwatch's colour in the program's icons (#119089), also where a panel has blurred
    a small picture by scaling it up."""
    red, green, blue = pixel
    return green - red > 50 and blue - red > 50


def near(pixel: bytes, colour: tuple[int, int, int], within: int) -> bool:
    return sum(abs(pixel[i] - colour[i]) for i in range(3)) <= within


class WaylandTest(unittest.TestCase):
    def setUp(self):
        self.desktop = WaylandSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        self.program = self.desktop.start_program(OPTIONS.program)
        self.window = self.desktop.find_window(TITLE, pid=self.program.pid)

    def tearDown(self):
        self.assertEqual(sanitizer_reports(self.program.stderr()), [])

    def assert_quiet_stderr(self):
        self.assertEqual(self.program.stderr(), "")

    def wait_for_shown(self, size):
        """Waits for the window on the screen at that size. A shown window is a new surface to
        the compositor, with an id of its own."""
        def shown():
            found = self.desktop.windows(TITLE, pid=self.program.pid)
            return found if found and self.desktop.client_size(found[0]) == size else None
        self.window = wait_until(shown, 10, f"the window shown at {size}")[0]

    def wait_for_hidden(self):
        wait_until(lambda: not self.desktop.windows(TITLE, pid=self.program.pid), 10,
                   "the hidden window")

    def dialog(self, title: str) -> int:
        """The program's dialog with that title, once it shows: a window of its own, floating
        over the main window."""
        dialog = self.desktop.find_window(title, pid=self.program.pid, timeout=15)
        self.assertNotEqual(dialog, self.window)
        self.assertTrue(self.desktop.is_floating(dialog))
        return dialog

    def close_dialog(self, title: str, key: str) -> None:
        self.desktop.key(key)
        wait_until(lambda: not self.desktop.windows(title, pid=self.program.pid), 10,
                   f"the dialog {title!r} to close")

    # -- the panel -------------------------------------------------------------------------

    def tray_items(self) -> list[str]:
        """The program's StatusNotifierItems on the bus."""
        names = self.desktop.x(["dbus-send", "--session", "--print-reply",
                                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus.ListNames"])
        prefix = f"org.kde.StatusNotifierItem-{self.program.pid}-"
        return [line.split('"')[1] for line in names.splitlines() if prefix in line]

    def item_call(self, item: str, method: str, *arguments: str) -> None:
        self.desktop.x(["dbus-send", "--session", "--print-reply", f"--dest={item}",
                        "/StatusNotifierItem", f"org.kde.StatusNotifierItem.{method}",
                        *arguments])

    def program_item(self) -> str:
        """The bus name of the program's own icon: the one with a menu."""
        def has_menu(item: str) -> bool:
            reply = self.desktop.x(["dbus-send", "--session", "--print-reply", f"--dest={item}",
                                    "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
                                    "string:org.kde.StatusNotifierItem", "string:Menu"],
                                   check=False)
            return "object path" in reply
        items = wait_until(lambda: (lambda i: i if len(i) == 2 else None)(self.tray_items()),
                           20, "both items on the bus")
        return next(item for item in items if has_menu(item))

    def icons(self):
        """The boxes of the program's two icons in the panel, each checked to show the
        stopwatch's colour."""
        icons = self.desktop.wait_for_panel_icons(2)
        picture = self.desktop.screenshot("panel")
        width, _, data = self.desktop.pixels(picture)
        for x, y, w, h in icons:
            teal = sum(teal_ish(data[(row * width + column) * 3:][:3])
                       for row in range(y, y + h) for column in range(x, x + w))
            self.assertGreaterEqual(teal, 20, f"the icon at x={x} shows too little of its colour")
        return icons

    def menu_shown(self) -> bool:
        picture = self.desktop.screenshot("menu-area", box=MENU_BOX)
        _, _, data = self.desktop.pixels(picture)
        corner = data[-3:]
        changed = sum(1 for i in range(0, len(data), 3) if not near(data[i:i + 3], corner, 24))
        return changed > 500

    def open_menu(self, icon, button):
        x, y, w, h = icon
        self.desktop.click(x + w // 2, y + h // 2, button=button)
        wait_until(self.menu_shown, 5, "the tray menu")

    def menu_items(self) -> list[tuple[int, int]]:
        """Where the lines of the open menu are on the screen, top to bottom. The panel's menus
        take no keys, so items are picked with the pointer."""
        picture = self.desktop.screenshot("menu")
        width, height, data = self.desktop.pixels(picture)

        def pixel(x, y):
            return data[(y * width + x) * 3:][:3]

        def white(x, y):
            return min(pixel(x, y)) > 230
        # The menu's left edge: the first white column of the first menu row below the panel
        # (it may reach up over the panel), then its rows are those white at that edge.
        x0, _, w0, _ = MENU_BOX
        left = next(x for x in range(x0, x0 + w0) if white(x, PANEL_HEIGHT + 2))
        edge = left + 3
        rows = [y for y in range(height) if white(edge, y)]
        lines, line = [], []
        for y in rows:
            if any(max(pixel(x, y)) < 128 for x in range(edge, edge + 80)):
                line.append(y)
            elif line:
                lines.append(line)
                line = []
        return [(edge + 30, (line[0] + line[-1]) // 2) for line in lines]

    def pick(self, item):
        """Clicks an item of the open menu, found by its position."""
        lines = self.menu_items()
        self.assertEqual(len(lines), len(MENU), f"the menu's lines: {lines}")
        self.desktop.click(*lines[MENU.index(item)])
        wait_until(lambda: not self.menu_shown(), 5, f"the menu to close after {item!r}")

    def settle(self):
        """Time for a click to have had any effect it will have."""
        time.sleep(1)

    # -- tests -----------------------------------------------------------------------------

    def test_window_countdown_notification_dialog_and_close(self):
        desktop = self.desktop
        self.assertEqual(desktop.client_size(self.window), START_SIZE)
        self.assertEqual(desktop.active_window(), self.window)
        notifications = desktop.monitor_notifications()
        page = TimerPage(desktop, self.window)
        desktop.screenshot("desktop")

        page.set_time(2)
        page.press_start()
        started = time.time()
        call = notifications.wait_for_calls(1, timeout=15)[0]
        self.assertEqual((call.app_name, call.summary, call.body), (TITLE, SUMMARY, BODY))
        self.assertGreaterEqual(call.time - started, 1.9)

        # The dialog blocks the window: a click on Start (at 00:00:00 it would warn) does nothing.
        dialog = self.dialog("Timer")
        desktop.screenshot("completion-dialog")
        page.click_start()
        with self.assertRaises(SessionError, msg="the window took a click under its dialog"):
            desktop.find_window("Invalid Timer", pid=self.program.pid, timeout=1.5)
        # sway knows nothing of modality: the click gave the window the keyboard focus, and the
        # dialog has to be given it back.
        desktop.swaymsg(f"[con_id={dialog}]", "focus")
        self.close_dialog("Timer", "Return")
        page.click_start()
        self.dialog("Invalid Timer")
        self.close_dialog("Invalid Timer", "Escape")

        desktop.close_window(self.window)
        self.assertEqual(self.program.wait(timeout=15), 0)
        self.assert_quiet_stderr()

    def test_tray_icon_menu_and_click(self):
        desktop = self.desktop
        icons = self.icons()
        self.assertEqual(len(self.tray_items()), 2)  # both are StatusNotifierItems
        desktop.screenshot("panel-with-icons", box=(0, 0, SCREEN[0], PANEL_HEIGHT))

        # The program's icon is the one with a menu; opening it brings the window back at the
        # click's size.
        program_icon = None
        for icon in icons:
            x, y, w, h = icon
            desktop.click(x + w // 2, y + h // 2, button=1)
            try:
                wait_until(self.menu_shown, 3, "a menu")
            except SessionError:
                continue
            program_icon = icon
            break
        self.assertIsNotNone(program_icon, "no icon of the program opens a menu")
        self.wait_for_shown(CLICK_SIZE)
        desktop.screenshot("menu-open")
        self.pick("hide")
        self.wait_for_hidden()

        # The shell's icon does nothing, whichever button.
        shell_icon = next(icon for icon in icons if icon != program_icon)
        for button in (1, 2, 3):
            desktop.click(shell_icon[0] + shell_icon[2] // 2, shell_icon[1] + shell_icon[3] // 2,
                          button=button)
            self.settle()
            self.assertFalse(self.menu_shown())
            self.assertEqual(desktop.windows(TITLE, pid=self.program.pid), [])
        self.assertTrue(self.program.running())

        # From hidden, the right click shows the window, in front and with the focus.
        self.open_menu(program_icon, button=3)
        self.wait_for_shown(CLICK_SIZE)
        self.assertEqual(desktop.active_window(), self.window)
        self.pick("show")
        self.settle()
        self.assertEqual(desktop.client_size(self.window), CLICK_SIZE)

        self.open_menu(program_icon, button=3)
        self.pick("quit")
        self.assertEqual(self.program.wait(timeout=15), 0)
        wait_until(lambda: desktop.panel_icons() == [], 5, "an empty panel")
        self.assert_quiet_stderr()

    def test_a_countdown_hidden_in_the_panel_still_ends_on_time_with_its_alerts(self):
        # The menu's "Hide" unmaps the window here too, so the page counts as hidden and arms
        # no timer a second: its count must still end when it is due.
        desktop = self.desktop
        count = HiddenCount(self, desktop, self.window)
        for icon in self.icons():  # the program's is the one with a menu
            desktop.click(icon[0] + icon[2] // 2, icon[1] + icon[3] // 2, button=3)
            try:
                wait_until(self.menu_shown, 3, "a menu")
                break
            except SessionError:
                continue
        self.pick("hide")
        self.wait_for_hidden()

        count.assert_ends_on_time(lambda: desktop.windows(TITLE, pid=self.program.pid) == [])
        self.dialog("Timer")
        self.assertEqual(len(count.notifications.calls()), 1)

    def test_a_panels_activation_token_brings_the_window_forward(self):
        """A window shown behind another comes forward with the focus only with a token the
        panel got from the compositor, handed over just before the click it belongs to."""
        desktop = self.desktop
        item = self.program_item()
        # As desktops that honour activation do; sway's default only marks the window urgent.
        desktop.swaymsg("focus_on_window_activation", "focus")
        other = desktop.start_program(OPTIONS.program)
        self.addCleanup(other.stop)
        in_front = desktop.find_window(TITLE, pid=other.pid)
        wait_until(lambda: desktop.active_window() == in_front, 10, "the new window's focus")

        def click_stays_behind(*before: tuple[str, ...]) -> None:
            for call in before:
                self.item_call(item, *call)
            self.item_call(item, "Activate", "int32:0", "int32:0")
            self.settle()
            self.assertEqual(desktop.client_size(self.window), CLICK_SIZE)
            self.assertEqual(desktop.active_window(), in_front)

        # Without a token sway refuses the program's own request; a token that a call which is
        # no click took along (Scroll) is gone by the next click.
        click_stays_behind()
        desktop.swaymsg(f"[con_id={self.window}]", "resize", "set", "700", "500")
        token = desktop.hand.activation_token()
        click_stays_behind(("ProvideXdgActivationToken", f"string:{token}"),
                           ("Scroll", "int32:1", "string:vertical"))

        self.item_call(item, "ProvideXdgActivationToken",
                       f"string:{desktop.hand.activation_token()}")
        self.item_call(item, "Activate", "int32:0", "int32:0")
        wait_until(lambda: desktop.active_window() == self.window, 10, "the focus")
        self.assertTrue(self.program.running())
        self.assert_quiet_stderr()


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

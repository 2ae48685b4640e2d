"""The real program's two tray icons on a real tray: the click that brings the window back, the
menu's "Quit", "Hide" and "Show", and the shell's own icon, which does nothing."""

import re
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from desktop_session import DesktopSession, sanitizer_reports, test_main, wait_until
from test_alerts import HiddenCount

OPTIONS = None
TITLE = "Vornika"
MENU = ["quit", "hide", "show"]
CLICK_SIZE = (600, 400)
OTHER_SIZE = (720, 480)  # neither the first size nor the click's


class TrayTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        self.program = self.desktop.start_program(OPTIONS.program)
        self.window = self.desktop.find_window(TITLE, pid=self.program.pid)

    def tearDown(self):
        self.assertEqual(sanitizer_reports(self.program.stderr()), [])

    # -- what the desktop shows ------------------------------------------------------------

    def menus(self):
        """The program's pop-up menus on the screen."""
        return self.desktop.popup_menus(self.program.pid)

    def stacking(self):
        """Managed windows, bottom to top."""
        output = self.desktop.x(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [int(window, 16) for window in re.findall(r"0x[0-9a-f]+", output)]

    def resize(self, size):
        self.desktop.x(["wmctrl", "-i", "-r", hex(self.window), "-e",
                        f"0,-1,-1,{size[0]},{size[1]}"])
        wait_until(lambda: self.desktop.client_size(self.window) == size, 5, f"size {size}")

    def wait_for_shown(self, size):
        wait_until(lambda: self.desktop.is_viewable(self.window)
                   and self.desktop.client_size(self.window) == size, 10,
                   f"the window shown at {size}")

    def settle(self):
        """Time for a press to have had any effect it will have."""
        time.sleep(1)

    # -- driving the tray ------------------------------------------------------------------

    def icons(self):
        """The program's icon and the shell's, told apart by which one has a menu."""
        icons = self.desktop.wait_for_tray_icons(2, pid=self.program.pid)
        for icon in icons:
            self.desktop.click(*icon.centre, button=1)
            try:
                wait_until(self.menus, 3, "a menu")
            except AssertionError:
                continue
            return icon, next(other for other in icons if other != icon)
        self.fail("no tray icon of the program opens a menu")

    def open_menu(self, icon):
        self.desktop.click(*icon.centre, button=3)
        wait_until(self.menus, 5, "the tray menu")

    def pick(self, item):
        """Picks an item of the open menu by its position, from the keyboard. The menu must
        close: an item was activated."""
        self.desktop.key(*(["Down"] * (MENU.index(item) + 1)), "Return")
        wait_until(lambda: not self.menus(), 5, f"the menu to close after {item!r}")

    def choose(self, icon, item):
        self.open_menu(icon)
        self.pick(item)

    def assert_quit_ends_with_0_and_the_icons_leave(self, icon):
        self.choose(icon, "quit")
        self.assertEqual(self.program.wait(timeout=15), 0)
        wait_until(lambda: not self.desktop.tray_icons(), 5, "an empty tray")

    # -- tests -----------------------------------------------------------------------------

    def test_click_brings_the_window_to_front_and_the_menu_hides_shows_and_quits(self):
        desktop = self.desktop
        self.assertEqual(desktop.client_size(self.window), (800, 600))
        self.assertEqual(len(desktop.wait_for_tray_icons(2, pid=self.program.pid)), 2)

        # Another window covers the program's and has the focus.
        desktop.start_program("xmessage", ["-geometry", "1000x800+100+100", "in front"])
        cover = desktop.find_window("xmessage")  # it gives no process id
        wait_until(lambda: desktop.active_window() == cover, 10, "the covering window's focus")

        icon, _ = self.icons()  # a left click: it opens the menu and brings the window back
        desktop.key("Escape")
        wait_until(lambda: not self.menus(), 5, "the menu to close")
        self.wait_for_shown(CLICK_SIZE)
        self.assertEqual(desktop.active_window(), self.window)
        stack = self.stacking()
        self.assertGreater(stack.index(self.window), stack.index(cover))
        desktop.screenshot("tray-after-click")

        # The right press that opens the menu brings the window back to the click's size too.
        self.resize(OTHER_SIZE)
        self.open_menu(icon)
        self.wait_for_shown(CLICK_SIZE)
        self.pick("hide")
        wait_until(lambda: not desktop.is_viewable(self.window), 5, "the hidden window")
        self.settle()
        self.assertTrue(self.program.running())
        self.assertEqual(len(desktop.tray_icons(pid=self.program.pid)), 2)

        # From hidden, the press shows the window; "Show" then keeps the size it has.
        self.open_menu(icon)
        self.wait_for_shown(CLICK_SIZE)
        desktop.screenshot("tray-menu-open")
        self.resize(OTHER_SIZE)
        self.pick("show")
        self.settle()
        self.assertTrue(desktop.is_viewable(self.window))
        self.assertEqual(desktop.client_size(self.window), OTHER_SIZE)

        self.assert_quit_ends_with_0_and_the_icons_leave(icon)

    def test_the_shell_icon_does_nothing_and_quit_after_hide_ends_with_0(self):
        desktop = self.desktop
        icon, shell_icon = self.icons()
        desktop.key("Escape")
        wait_until(lambda: not self.menus(), 5, "the menu to close")
        self.choose(icon, "hide")
        wait_until(lambda: not desktop.is_viewable(self.window), 5, "the hidden window")

        for button in (1, 3, 2):
            desktop.press(*shell_icon.centre, button=button)
            self.settle()
            desktop.release(button)
        self.settle()
        desktop.screenshot("tray-after-shell-icon")
        self.assertEqual(self.menus(), [])
        self.assertFalse(desktop.is_viewable(self.window))
        self.assertTrue(self.program.running())

        # The press that opens the menu shows the window again, so "Quit" is always picked with
        # it on the screen; this checks that a hidden spell leaves nothing that holds the exit.
        self.assert_quit_ends_with_0_and_the_icons_leave(icon)

    def test_a_countdown_hidden_in_the_tray_still_ends_on_time_with_its_alerts(self):
        # A hidden page arms no timer a second; its count must still end when it is due.
        desktop = self.desktop
        count = HiddenCount(self, desktop, self.window)
        icon, _ = self.icons()
        desktop.key("Escape")
        wait_until(lambda: not self.menus(), 5, "the menu to close")
        self.choose(icon, "hide")
        wait_until(lambda: not desktop.is_viewable(self.window), 5, "the hidden window")

        count.assert_ends_on_time(lambda: not desktop.is_viewable(self.window))
        desktop.find_window("Timer", pid=self.program.pid, timeout=15)
        self.assertEqual(len(count.notifications.calls()), 1)


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

"""The whole Windows program under Wine with the stand-in WebView2 runtime beside it: the window
and its size, both tray icons, the tray menu's Hide, Show and Quit, a click that brings the window
back at 600 x 400 with the focus, the task dialogs and their answers, the notification answered at
once although Wine has no toast service, and the exit statuses of closing the window and of
"Quit".

The stand-in's "session" run sends, one after the other, the requests the interface sends and
logs each reply on standard error; it also checks the program's use of WebView2 all along."""

import json
import sys
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "e2e"))

from desktop_session import wait_until  # noqa: E402
from standin_log import check_rules_held, replies, standin_options  # noqa: E402
from wine_session import WineDesktop  # noqa: E402

OPTIONS = None
TITLE = "Vornika"
MENU = ["quit", "hide", "show"]
BODY = "Congrats on completing a session! \U0001F389"


class HostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One prefix for both tests: making one takes most of a test's time.
        cls.desktop = WineDesktop(OPTIONS.artifacts, name="windows-host")
        cls.desktop.start()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def setUp(self):
        self.program = self.desktop.start_beside_loader(
            OPTIONS.program, OPTIONS.standin, self._testMethodName, env={"STANDIN_RUN": "session"})
        self.addCleanup(self.program.stop)
        self.window = self.desktop.find_window(TITLE, pid=self.program.pid, timeout=60)

    # -- the stand-in's log ----------------------------------------------------------------

    def replies(self):
        return replies(self.program.stderr())

    def wait_for_reply(self, step, timeout=20):
        return wait_until(lambda: self.replies().get(step), timeout, f"the reply to {step}")

    # -- windows, dialogs and the tray -----------------------------------------------------

    def answer_dialog(self, title, key):
        self.desktop.answer_dialog(title, self.program.pid, key)

    def menus(self):
        """The program's open pop-up menus: Wine maps a TrackPopupMenu menu as an
        override-redirect window of the program's."""
        found = []
        for line in self.desktop.x(["xwininfo", "-root", "-children"]).splitlines():
            if "vornika" not in line or not line.strip().startswith("0x"):
                continue
            window = int(line.split()[0], 16)
            try:
                info = self.desktop.window_info(window)
            except AssertionError:
                continue
            if info.get("Override Redirect State") == "yes" and info.get(
                    "Map State") == "IsViewable" and window != self.window:
                found.append(window)
        return found

    def icons(self):
        """The X windows of the program's icon and of the shell's, told apart by which one
        opens a menu. Wine's explorer.exe holds both in the tray, so they are not the program's
        own windows. For some seconds after docking them, Wine passes no pointer event on to
        them (its systray trace shows no mouse message), and the tray may still move them, so
        the presses are repeated, at the icons' places as they are then, until a menu opens.
        In about one run of three Wine 8 never passes them on: the test is then skipped, unless
        a press did reach the program."""
        def press_each():
            icons = self.desktop.wait_for_tray_icons(2, timeout=10)
            for icon in icons:
                self.desktop.click_held(*icon.centre, button=3)
                try:
                    wait_until(self.menus, 1, "a menu")
                except AssertionError:
                    continue
                return icon.window, next(other.window for other in icons if other != icon)
            return None
        try:
            found = wait_until(press_each, 30, "a tray icon of the program to open a menu")
        except AssertionError:
            # A press that reached the program would have brought its window to 600 x 400.
            if self.desktop.client_size(self.window) != (800, 600):
                raise
            self.skipTest("Wine passed none of 30 s of presses on to the tray's icons")
        self.desktop.key("Escape")
        wait_until(lambda: not self.menus(), 5, "the menu to close")
        return found

    def centre(self, icon):
        """Where the tray shows the icon with X window `icon` now."""
        for placed in self.desktop.tray_icons():
            if placed.window == icon:
                return placed.centre
        self.fail(f"icon {icon:#x} left the tray")

    def choose(self, icon, item):
        self.desktop.click_held(*self.centre(icon), button=3)
        wait_until(self.menus, 5, "the tray menu")
        self.desktop.key(*(["Down"] * (MENU.index(item) + 1)), "Return")
        wait_until(lambda: not self.menus(), 5, f"the menu to close after {item!r}")

    def click_icon(self, icon):
        """A left click; its press opens the menu as well, which is closed again."""
        self.desktop.click_held(*self.centre(icon), button=1)
        wait_until(self.menus, 5, "the menu of the left press")
        self.desktop.key("Escape")
        wait_until(lambda: not self.menus(), 5, "the menu to close")

    def wait_for_hidden(self):
        wait_until(lambda: not self.desktop.is_viewable(self.window), 10, "the hidden window")

    def wait_for_shown(self, size=None):
        wait_until(lambda: self.desktop.is_viewable(self.window) and (
            size is None or self.desktop.client_size(self.window) == size), 10,
            f"the window shown at {size}")

    # -- tests -----------------------------------------------------------------------------

    def test_requests_dialogs_and_closing_the_window(self):
        desktop = self.desktop
        self.assertEqual(desktop.client_size(self.window), (800, 600))

        # The completion dialog opens only after the notification has been answered: that
        # answer came at once, with no toast service to show it.
        self.answer_dialog("Timer", "Return")
        self.answer_dialog("Invalid Timer", "Escape")
        self.wait_for_reply("foreign-page")
        replies = self.replies()
        self.assertEqual(replies["permission"], (200, '"granted"'))
        status, memory = replies["memory"]
        self.assertEqual(status, 200)
        self.assertGreater(int(json.loads(memory)), 0)
        self.assertEqual(replies["notify"], (200, "null"))
        self.assertEqual(replies["completion-dialog"], (200, "true"))
        self.assertEqual(replies["warning-dialog"], (200, "false"))
        self.assertEqual(replies["foreign-page"],
                         (400, "Command get_system_memory not allowed by ACL"))

        desktop.close_window(self.window)
        self.assertEqual(self.program.wait(timeout=20), 0)
        check_rules_held(self, self.program.stderr())

    def test_tray_menu_click_and_quit(self):
        desktop = self.desktop
        self.answer_dialog("Timer", "Return")
        self.answer_dialog("Invalid Timer", "Escape")
        icon, shell_icon = self.icons()
        self.choose(icon, "hide")
        self.wait_for_hidden()
        self.choose(icon, "show")  # the right press shows it as well; "Show" keeps it
        self.wait_for_shown()
        self.choose(icon, "hide")
        self.wait_for_hidden()

        # A left click brings the window back, in front, with the focus; and at the click's
        # size from any other.
        self.click_icon(icon)
        self.wait_for_shown((600, 400))
        wait_until(lambda: desktop.active_window() == self.window, 10, "the window's focus")
        desktop.x(["wmctrl", "-i", "-r", hex(self.window), "-e", "0,-1,-1,720,480"])
        wait_until(lambda: desktop.client_size(self.window) == (720, 480), 10, "720 x 480")
        self.click_icon(icon)
        self.wait_for_shown((600, 400))
        desktop.screenshot("windows-host-after-click")

        # The shell's own icon has no menu and does nothing; "Quit" ends the program while
        # the window is hidden.
        self.choose(icon, "hide")
        self.wait_for_hidden()
        desktop.click_held(*self.centre(shell_icon), button=1)
        time.sleep(1)  # time for a menu or the window to show, if either would
        self.assertEqual(self.menus(), [])
        self.assertFalse(desktop.is_viewable(self.window))
        self.choose(icon, "quit")
        self.assertEqual(self.program.wait(timeout=20), 0)
        check_rules_held(self, self.program.stderr())


if __name__ == "__main__":
    OPTIONS = standin_options(sys.argv)
    unittest.main()

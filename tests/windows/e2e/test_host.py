"""The whole Windows program under Wine with the stand-in WebView2 runtime beside it: the window
and its size, both tray icons, the tray menu's Hide, Show and Quit, a click that brings the window
back at 600 x 400 with the focus, the task dialogs and their answers, the notification answered at
once although Wine has no toast service, the icons put in anew when the notification area
announces itself, and the exit statuses of closing the window and of "Quit", with both icons
taken out.

The stand-in's "session" run sends, one after the other, the requests the interface sends and
logs each reply on standard error; it also checks the program's use of WebView2 all along.

The tray is driven by pointer presses on the icons where Wine passes them on. For some seconds
after docking Wine passes none (its systray trace shows no mouse message), and in about one run
of three it never does: then the test sends the icons' windows the callback messages the
notification area would send (tray_messages.exe), so the program's handling is tested either way.
Which way was taken goes to standard error."""

import json
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "e2e"))

from desktop_session import wait_until  # noqa: E402
from standin_log import check_rules_held, replies, standin_options  # noqa: E402
from wine_session import WineDesktop, icons_left_shown, tray_calls  # noqa: E402

OPTIONS = None
TITLE = "Vornika"
MENU = ["quit", "hide", "show"]
BODY = "Congrats on completing a session! \U0001F389"
# Callback messages of the notification area, version 4 (in LOWORD(lParam)).
WM_CONTEXTMENU, NIN_SELECT = 0x007B, 0x0400
WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP = 0x0201, 0x0202, 0x0204, 0x0205
WM_MBUTTONDOWN, WM_MBUTTONUP = 0x0207, 0x0208
PRESS = {1: WM_LBUTTONDOWN, 3: WM_RBUTTONDOWN}
# A whole click of each button, as the notification area reports it.
CLICKS = [(WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT), (WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU)]


class HostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One prefix for both tests: making one takes most of a test's time.
        cls.desktop = WineDesktop(OPTIONS.artifacts, name="windows-host")
        cls.desktop.start()
        cls.trace = cls.desktop.trace_tray_calls()
        cls.tool = OPTIONS.tray_messages

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def setUp(self):
        self.program = self.desktop.start_beside_loader(
            OPTIONS.program, OPTIONS.standin, self._testMethodName,
            env={**self.trace, "STANDIN_RUN": "session"})
        self.pointer = True  # pointer presses reach the icons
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

    def tray_messages(self, *args) -> subprocess.CompletedProcess:
        return subprocess.run(["wine", str(self.tool), *map(str, args)], env={
            **self.desktop.env, "WINEDEBUG": "-all"}, capture_output=True, text=True, timeout=60)

    def icon_windows(self):
        """The windows of the program's tray icons, which take the callback messages."""
        def listed():
            found = self.tray_messages("list").stdout.split()
            return found if len(found) == 2 else None
        return wait_until(listed, 20, "the two icons' windows")

    def anchor(self):
        """Where the notification area would say the icon is: the first docked icon, if any."""
        icons = self.desktop.tray_icons()
        return icons[0].centre if icons else (400, 300)

    def post_press(self, window, button):
        result = self.tray_messages("post", window, PRESS[button], *self.anchor())
        self.assertEqual(result.returncode, 0, f"press not posted to {window}: {result.stderr}")

    def close_menu(self):
        self.desktop.key("Escape")
        wait_until(lambda: not self.menus(), 5, "the menu to close")

    def icons(self):
        """The program's icon and the shell's, each as (window of the callback messages, X
        window in the tray). Both windows are the program's; the docked X windows belong to
        Wine's explorer.exe. Pointer presses are tried first, repeated at the icons' places as
        they are then, until a menu opens; when none has in 15 s, presses go to the icons'
        windows as callback messages from here on. A middle click, sent to each window in turn,
        tells which one is the program's icon: it brings the window to 600 x 400 from the
        hidden window or the other size it must have then, and opens no menu."""
        found = None
        if self.pointer:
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
                found = wait_until(press_each, 15, "a tray icon of the program to open a menu")
                self.close_menu()
            except AssertionError:
                self.pointer = False
                # A late press may still open a menu.
                time.sleep(1)
                if self.menus():
                    self.close_menu()
        if self.desktop.is_viewable(self.window):
            self.resize(720, 480)
        windows = self.icon_windows()
        for window in windows:
            for message in (WM_MBUTTONDOWN, WM_MBUTTONUP):
                result = self.tray_messages("send", window, message, *self.anchor())
                self.assertEqual(result.returncode, 0, f"message {message:#x} not handled")
            try:
                self.wait_for_shown((600, 400), timeout=3)
            except AssertionError:
                continue
            other = next(w for w in windows if w != window)
            print(f"tray driven by {'pointer presses' if self.pointer else 'callback messages'}",
                  file=sys.stderr, flush=True)
            return (window, found and found[0]), (other, found and found[1])
        self.fail("no icon window brought the window back")

    def centre(self, icon):
        """Where the tray shows the icon with X window `icon` now."""
        for placed in self.desktop.tray_icons():
            if placed.window == icon:
                return placed.centre
        self.fail(f"icon {icon:#x} left the tray")

    def press(self, icon, button):
        window, docked = icon
        if self.pointer:
            self.desktop.click_held(*self.centre(docked), button=button)
        else:
            self.post_press(window, button)

    def choose(self, icon, item):
        self.press(icon, 3)
        wait_until(self.menus, 5, "the tray menu")
        self.desktop.key(*(["Down"] * (MENU.index(item) + 1)), "Return")
        wait_until(lambda: not self.menus(), 5, f"the menu to close after {item!r}")

    def click_icon(self, icon):
        """A left click; its press opens the menu as well, which is closed again."""
        self.press(icon, 1)
        wait_until(self.menus, 5, "the menu of the left press")
        self.close_menu()

    def resize(self, width, height):
        self.desktop.x(["wmctrl", "-i", "-r", hex(self.window), "-e", f"0,-1,-1,{width},{height}"])
        wait_until(lambda: self.desktop.client_size(self.window) == (width, height), 10,
                   f"{width} x {height}")

    def wait_for_hidden(self):
        wait_until(lambda: not self.desktop.is_viewable(self.window), 10, "the hidden window")

    def wait_for_shown(self, size=None, timeout=10):
        wait_until(lambda: self.desktop.is_viewable(self.window) and (
            size is None or self.desktop.client_size(self.window) == size), timeout,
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
        calls = tray_calls(self.program.stderr())
        self.assertIn(("add", True), calls, "the relay trace shows no icon added")
        self.assertEqual(icons_left_shown(calls), 0, f"icons left behind: {calls}")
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
        self.resize(720, 480)
        self.click_icon(icon)
        self.wait_for_shown((600, 400))
        desktop.screenshot("windows-host-after-click")

        # The shell's own icon has no menu and does nothing. Each press is also sent to its
        # window as the notification area's messages, and is handled before the send returns.
        self.choose(icon, "hide")
        self.wait_for_hidden()
        if self.pointer:
            desktop.click_held(*self.centre(shell_icon[1]), button=1)
        for click in CLICKS:
            for message in click:
                result = self.tray_messages("send", shell_icon[0], message, *self.anchor())
                self.assertEqual(result.returncode, 0, f"message {message:#x} not handled")
        time.sleep(1)  # time for a menu or the window to show, if either would
        self.assertEqual(self.menus(), [])
        self.assertFalse(desktop.is_viewable(self.window))

        # The notification area announces itself again: both icons are put in anew and the
        # program's still works.
        self.assertEqual(self.tray_messages("taskbar-created").returncode, 0)
        desktop.wait_for_tray_icons(2, timeout=20)
        icon, shell_icon = self.icons()

        # "Quit" ends the program while the window is hidden, with both icons taken out.
        self.choose(icon, "hide")
        self.wait_for_hidden()
        self.choose(icon, "quit")
        self.assertEqual(self.program.wait(timeout=20), 0)
        calls = tray_calls(self.program.stderr())
        self.assertEqual(sum(1 for call in calls if call == ("add", True)), 4, calls)
        self.assertEqual(icons_left_shown(calls), 0, f"icons left behind: {calls}")
        check_rules_held(self, self.program.stderr())


if __name__ == "__main__":
    OPTIONS = standin_options(sys.argv)
    unittest.main()

"""The desktop shell under a probe program (shell_probe.cpp): the request channel as the page
sees it, tray and menu events as a handler sees them, and the window operations."""

import json
import os
import signal
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
import time
import unittest
from pathlib import Path

from desktop_session import DesktopSession, sanitizer_reports, test_main, wait_until

OPTIONS = None


def read_state(pid):
    """The process's state letter: "T" once it has stopped itself."""
    stat = Path(f"/proc/{pid}/stat").read_text()
    return stat[stat.rindex(")") + 2]


PAGE = Path(__file__).with_name("probe_page.html")
TITLE = "Shell probe"


class ShellProbeTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        self.probe = self.desktop.start_program(OPTIONS.program, [str(PAGE)])
        self.window = self.desktop.find_window(TITLE, pid=self.probe.pid)
        self.probe.wait_for_line(lambda line: line.startswith("READY "))

    def tearDown(self):
        self.assertEqual(sanitizer_reports(self.probe.stderr()), [])

    def events_after(self, mark, prefix):
        return [line for line in self.probe.lines()[mark:] if line.startswith(prefix)]

    def settle(self):
        time.sleep(0.4)

    def probe_icon(self):
        """The probe's own icon and the shell's TrayEntry icon, told apart by what a middle
        click on each reports: the shell's icon has no handler."""
        icons = self.desktop.wait_for_tray_icons(2, pid=self.probe.pid)
        for icon in icons:
            mark = len(self.probe.lines())
            self.desktop.click(*icon.centre, button=2)
            self.settle()
            if self.events_after(mark, "TRAY "):
                other = next(i for i in icons if i != icon)
                return icon, other
        self.fail("no tray icon of the probe reports clicks")

    def wait_for_menu(self):
        """Keys for the menu go out only once it shows: on a busy machine it may open well after
        the press."""
        wait_until(lambda: self.desktop.popup_menus(self.probe.pid), 10, "the tray menu")

    def wait_for_no_menu(self):
        wait_until(lambda: not self.desktop.popup_menus(self.probe.pid), 10, "the menu to close")

    def choose(self, icon, item):
        """Opens the icon's menu with a right press and picks `item` by its position."""
        position = ["size", "hide", "show", "quit"].index(item)
        self.wait_for_no_menu()  # the last one, still closing, must not be taken for this one
        mark = len(self.probe.lines())
        self.desktop.click(*icon.centre, button=3)
        self.wait_for_menu()
        self.desktop.key(*(["Down"] * (position + 1)), "Return")
        self.probe.wait_for_line(lambda line: line == f"MENU {item}", after=mark)

    def test_services_start_once_the_shell_is_built(self):
        lines = [line for line in self.probe.lines() if line == "MADE"
                 or line.startswith(("STARTED ", "READY "))]
        # By then the build has opened the display and made the shell's own icon, window-less:
        # on this X11 tray, one XEmbed plug.
        self.assertEqual(lines[:2], ["MADE", "STARTED display plugs=1"])
        self.assertTrue(lines[2].startswith("READY "))
        self.assertEqual(len(lines), 3)

    def test_requests_travel_from_the_page_to_handlers_and_back(self):
        line = self.probe.wait_for_line(lambda line: line.startswith("REPORT "), timeout=20)
        report = json.loads(line[len("REPORT "):])
        self.assertEqual(report["bridge"], "function")
        self.assertEqual(report["viewport"], [800, 600])
        self.assertEqual(report["echo"], {"ok": {"text": "grüße 🎉", "list": [1, 2.5, None]}})
        self.assertEqual(report["unknown"], {"error": "Command no_such_command not found"})
        self.assertRegex(report["oversize"]["error"], r"^request refused: larger than \d+ bytes$")
        status, text = report["notJson"]
        self.assertNotEqual(status, 200)
        self.assertEqual(text, "request refused: not valid JSON")

        line = self.probe.wait_for_line(lambda line: '"stayed"' in line, timeout=10)
        self.assertEqual(json.loads(line[len("REPORT "):]),
                         {"stayed": "vornika://localhost/index.html", "opened": "none"})
        self.assertEqual(len(self.desktop.windows(TITLE)), 1)

    def test_each_press_and_release_reaches_the_icon_handler_and_the_shell_icon_stays_inert(self):
        desktop = self.desktop
        icon, shell_icon = self.probe_icon()

        desktop.move_pointer(*shell_icon.centre)
        self.settle()
        mark = len(self.probe.lines())
        desktop.click(*shell_icon.centre, button=1)
        desktop.click(*shell_icon.centre, button=3)
        self.settle()
        self.assertEqual(self.events_after(mark, "TRAY "), [])
        self.assertEqual(self.events_after(mark, "MENU "), [])
        desktop.key("Escape")  # in case a menu opened after all

        # Middle: no menu, so every press and release reaches the icon itself. The double click
        # comes with its presses and releases.
        desktop.move_pointer(*icon.centre)
        self.settle()
        mark = len(self.probe.lines())
        desktop.x(["xdotool", "click", "--repeat", "2", "--delay", "60", "2"])
        self.settle()
        tray = self.events_after(mark, "TRAY ")
        prefix = tray[0].split()[1]
        self.assertEqual([" ".join(line.split()[2:]) for line in tray], [
            "click middle down", "click middle up", "click middle down",
            "doubleClick middle down", "click middle up"])

        # Left and right presses open the menu; their releases still reach the icon.
        for button, label in ((1, "left"), (3, "right")):
            self.wait_for_no_menu()
            mark = len(self.probe.lines())
            desktop.click_held(*icon.centre, button=button)
            self.settle()
            clicks = [line for line in self.events_after(mark, "TRAY ") if " click " in line]
            self.assertEqual(clicks, [f"TRAY {prefix} click {label} down",
                                      f"TRAY {prefix} click {label} up"])
            self.wait_for_menu()
            desktop.key("Down", "Return")
            self.probe.wait_for_line(lambda line: line == "MENU size", after=mark)

        desktop.move_pointer(10, 500)
        self.settle()
        mark = len(self.probe.lines())
        desktop.move_pointer(*icon.centre)
        desktop.move_pointer(icon.centre[0] + 2, icon.centre[1] + 2)
        desktop.move_pointer(10, 500)
        self.settle()
        kinds = [line.split()[2] for line in self.events_after(mark, "TRAY ")]
        self.assertEqual((kinds[0], kinds[-1]), ("enter", "leave"))
        self.assertIn("move", kinds)
        self.assertNotEqual(prefix, "main")

    def test_window_operations_from_the_menu(self):
        desktop = self.desktop
        icon, _ = self.probe_icon()
        self.assertEqual(desktop.client_size(self.window), (800, 600))

        desktop.maximise_window(self.window)
        wait_until(lambda: desktop.client_size(self.window)[0] > 800, 5, "the maximised window")
        self.choose(icon, "size")
        wait_until(lambda: desktop.client_size(self.window) == (500, 300), 5, "500 x 300")
        state = desktop.x(["xprop", "-id", str(self.window), "_NET_WM_STATE"])
        self.assertNotIn("MAXIMIZED", state)

        self.choose(icon, "hide")
        wait_until(lambda: not desktop.is_viewable(self.window), 5, "the hidden window")
        self.assertTrue(self.probe.running())

        self.choose(icon, "show")
        window = desktop.find_window(TITLE, pid=self.probe.pid, timeout=5)
        self.assertEqual(desktop.client_size(window), (500, 300))

        self.choose(icon, "quit")
        # The probe stops itself at its very end, still connected to the display: its icons
        # and its window are gone by the shell's own doing, not the server's clean-up.
        self.probe.wait_for_line(lambda line: line == "EXIT 0", timeout=15)
        wait_until(lambda: read_state(self.probe.pid) == "T", 5, "the probe to stop")
        self.assertTrue(self.probe.running())
        wait_until(lambda: not desktop.tray_icons(pid=self.probe.pid), 5,
                   "no tray icon of the probe")
        self.assertEqual(len(desktop.tray_icons()), 0)
        self.assertFalse(desktop.is_viewable(window))
        os.kill(self.probe.pid, signal.SIGCONT)
        self.assertEqual(self.probe.wait(timeout=15), 0)


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

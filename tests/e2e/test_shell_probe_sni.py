"""The shell under the probe program (shell_probe.cpp) with its tray icons on the session bus,
where a panel can hand over several menu events in one call: those queued behind the one that
ends the program are not delivered."""

import os
import signal
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean

from gi.repository import GLib  # noqa: E402

from desktop_session import DesktopSession, sanitizer_reports, test_main, wait_until  # noqa: E402
from test_tray_sni import Watcher  # noqa: E402

OPTIONS = None
PAGE = Path(__file__).with_name("probe_page.html")
MENU = "com.canonical.dbusmenu"


class ShellProbeSniTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        self.watcher = Watcher(self.desktop.env["DBUS_SESSION_BUS_ADDRESS"])
        self.addCleanup(self.watcher.stop)
        self.watcher.own()
        self.probe = self.desktop.start_program(OPTIONS.program, [str(PAGE)])
        self.desktop.find_window("Shell probe", pid=self.probe.pid)
        self.probe.wait_for_line(lambda line: line.startswith("READY "))

    def tearDown(self):
        self.assertEqual(sanitizer_reports(self.probe.stderr()), [])

    def probe_menu(self):
        """The bus name and menu path of the probe's icon, and its menu items' ids by label."""
        services = wait_until(lambda: (lambda seen: seen if len(seen) >= 2 else None)(
            self.watcher.seen()), 20, "both items")
        for _, service in services:
            properties = self.watcher.properties(service)
            if "Menu" in properties:
                path = properties["Menu"]
                _, (_, _, children) = self.watcher.call(service, path, MENU, "GetLayout",
                                                        (0, -1, []), "(iias)")
                return service, path, {props["label"]: item for item, props, _ in children}
        self.fail("no item of the probe has a menu")

    def exit_status(self):
        """The status the probe ends with; it stops itself just before (shell_probe.cpp)."""
        line = self.probe.wait_for_line(lambda line: line.startswith("EXIT "), timeout=15)
        os.kill(self.probe.pid, signal.SIGCONT)
        self.assertEqual(self.probe.wait(timeout=15), int(line.split()[1]))
        return int(line.split()[1])

    def test_menu_events_queued_behind_the_window_closing_are_not_delivered(self):
        service, path, items = self.probe_menu()
        # "close" destroys the window, which ends the program; "size" needs the window. The
        # menu server hands both to the loop at once, so they are dispatched in one turn.
        clicks = [(items[label], "clicked", GLib.Variant("i", 0), 0)
                  for label in ("close", "size")]
        try:
            self.watcher.call(service, path, MENU, "EventGroup", (clicks,), "(a(isvu))")
        except GLib.Error:
            pass  # the program may end before it answers
        self.assertEqual(self.exit_status(), 0, self.probe.stderr())
        self.assertEqual([line for line in self.probe.lines() if line.startswith("MENU ")],
                         ["MENU close"])


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

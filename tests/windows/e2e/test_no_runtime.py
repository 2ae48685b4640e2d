"""The real vornika.exe under Wine, where no WebView2 runtime can be had: what a Windows user
without the runtime gets. The shell's tray icon appears, then the start ends with status 101 and a
report on standard error that names the missing runtime; no window and no error box show, and the
tray icon is taken out before the process ends (Windows itself would keep it on show)."""

import sys
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "e2e"))

from desktop_session import test_main, wait_until  # noqa: E402
from wine_session import WineDesktop, icons_left_shown, tray_calls  # noqa: E402

OPTIONS = None


class NoRuntimeTest(unittest.TestCase):
    def setUp(self):
        self.desktop = WineDesktop(OPTIONS.artifacts, name="windows-no-runtime")
        self.desktop.start()
        self.addCleanup(self.desktop.stop)

    def managed_windows(self):
        """Every window the window manager manages, by title, except the tray's panel."""
        lines = self.desktop.x(["wmctrl", "-l"]).splitlines()
        return {line.split(None, 3)[-1] for line in lines
                if len(line.split(None, 3)) == 4 and line.split(None, 3)[-1] != "panel"}

    def test_the_tray_icon_appears_then_the_start_ends_with_101_naming_the_missing_runtime(self):
        desktop = self.desktop
        trace = desktop.trace_tray_calls()
        docked = desktop.watch_tray_docking()
        program = desktop.start_windows_program(OPTIONS.program, env=trace)
        windows = set()
        deadline = time.monotonic() + 60
        while program.running() and time.monotonic() < deadline:
            windows |= self.managed_windows()
            time.sleep(0.05)
        status = program.wait(timeout=5)
        windows |= self.managed_windows()

        stderr = program.stderr()
        self.assertEqual(status, 101, stderr)
        # The place is named from the source tree's root, not the build machine's folders.
        self.assertRegex(stderr, r"fatal error at shell/\S+\.cpp:\d+ in .*: Failed to setup app: "
                                 r"the WebView2 runtime is not installed")
        self.assertTrue(docked(), "no icon was docked in the tray")
        calls = tray_calls(stderr)
        self.assertIn(("add", True), calls, "the relay trace shows no icon added")
        self.assertEqual(icons_left_shown(calls), 0, f"icons left behind: {calls}")
        self.assertEqual(windows, set())
        wait_until(lambda: not desktop.tray_icons(), 20, "the tray to empty")


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

"""The real program on a real desktop: its window, its tray icon and its exit."""

import os
import re
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean

from desktop_session import DesktopSession, sanitizer_reports, test_main

OPTIONS = None

# A GL vendor library or driver: Mesa's EGL and GLX front ends, its DRI drivers and their compiler.
GL_DRIVER = re.compile(r"lib(EGL|GLX)_\w+\.so|_dri\.so|libLLVM")


def gl_drivers(pid):
    """The GL driver libraries mapped into a process."""
    maps = Path(f"/proc/{pid}/maps").read_text()
    return sorted({line.split()[-1] for line in maps.splitlines() if GL_DRIVER.search(line)})


# What the program sets in its own environment for its libraries.
LIBRARY_SETTINGS = {"GDK_GL", "WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_DISABLE_DMABUF_RENDERER",
                    "WEBKIT_WEB_RENDER_DEVICE_FILE"}


def environment_writes(log, pid):
    """(function, name, threads) of each change the process made to its environment, as
    environment_writes.cpp logged them."""
    writes = []
    for line in log.read_text().splitlines() if log.exists() else []:
        writer, function, name, threads = line.split(" ")
        if int(writer) == pid:
            writes.append((function, name, int(threads.removeprefix("threads="))))
    return writes


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)

    def assert_clean_stderr(self, program):
        self.assertEqual(sanitizer_reports(program.stderr()), [])

    def test_window_shows_the_entry_document_with_its_tray_icon_and_closing_ends_with_0(self):
        desktop = self.desktop
        # Every environment change is logged with the number of threads at that moment.
        log = OPTIONS.artifacts / "window-environment-writes.log"
        log.unlink(missing_ok=True)
        program = desktop.start_program(OPTIONS.program, env={
            "LD_PRELOAD": os.environ["VORNIKA_ENV_WRITES_PRELOAD"],
            "VORNIKA_ENV_WRITE_LOG": str(log),
            # The preloaded library comes before the sanitizer runtime; it has no sanitizers.
            "ASAN_OPTIONS": desktop.env["ASAN_OPTIONS"] + ":verify_asan_link_order=0"})
        window = desktop.find_window("Vornika", pid=program.pid)
        self.assertEqual(desktop.client_size(window), (800, 600))
        icons = desktop.wait_for_tray_icons(1, pid=program.pid, at_least=True)
        self.assertGreaterEqual(len(icons), 1)

        # The entry document draws the timer screen; a failed load would leave a blank or
        # single-message page with few colours.
        picture = desktop.wait_for_content(window, "window", min_colours=64)
        self.assertGreaterEqual(desktop.colour_count(picture), 64)
        desktop.screenshot("desktop")
        # It draws with the CPU alone; a GL driver loaded only to be asked about the GPU would
        # cost some 20 MiB.
        self.assertEqual(gl_drivers(program.pid), [])

        desktop.close_window(window)
        self.assertEqual(program.wait(timeout=15), 0)
        self.assertEqual(desktop.tray_icons(pid=program.pid), [])
        self.assert_clean_stderr(program)

        # The settings are written, and nothing is written once a second thread could read.
        writes = environment_writes(log, program.pid)
        self.assertLessEqual(LIBRARY_SETTINGS, {name for _, name, _ in writes}, writes)
        self.assertEqual([write for write in writes if write[2] != 1], [])


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

"""The real program when the web view's content process is lost, as when the kernel's
out-of-memory killer ends it, or stops answering, as when its page is stuck in a script that never
returns: the window loads its page again and goes on working, and a second loss soon after ends
the program with a report instead of a reload loop."""

import os
import signal
import struct
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean

from desktop_session import (DesktopSession, SessionError, kill_group, sanitizer_reports,
                             test_main, wait_until)
from test_alerts import TimerPage

OPTIONS = None
TITLE = "Vornika"
NOTICE = "web content process of window \"main\" was lost"


def web_processes(program_pid):
    """The web content processes of the program: they share its process group."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
            command = (entry / "cmdline").read_bytes().split(b"\0")[0]
        except OSError:
            continue  # ended while listed
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[2]) == program_pid and command.endswith(b"WebKitWebProcess"):
            found.append(int(entry.name))
    return found


class WebProcessTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        # The clock preload (clock_shift.cpp) lets a test pass the time between two losses in a
        # simulated sleep instead of waiting it out.
        shift_file = tempfile.NamedTemporaryFile(prefix="vornika-clock-shift-", delete=False)
        self.addCleanup(os.unlink, shift_file.name)
        self.shift_path = Path(shift_file.name)
        self.shift_path.write_bytes(struct.pack("<qq", 0, 0))
        self.program = self.desktop.start_program(OPTIONS.program, env={
            "LD_PRELOAD": os.environ["VORNIKA_CLOCK_SHIFT_PRELOAD"],
            "VORNIKA_CLOCK_SHIFT": str(self.shift_path),
            # The preloaded library comes before the sanitizer runtime; it has no sanitizers.
            "ASAN_OPTIONS": self.desktop.env["ASAN_OPTIONS"] + ":verify_asan_link_order=0"})
        self.window = self.desktop.find_window(TITLE, pid=self.program.pid)
        self.page = TimerPage(self.desktop, self.window)

    def tearDown(self):
        self.assertEqual(sanitizer_reports(self.program.stderr()), [])

    def notices(self):
        return [line for line in self.program.stderr().splitlines() if NOTICE in line]

    def kill_web_processes(self, before=()):
        """Kills the program's web processes that are not among `before`; returns their ids."""
        found = wait_until(lambda: [pid for pid in web_processes(self.program.pid)
                                    if pid not in before], 20, "a new web process")
        for pid in found:
            os.kill(pid, signal.SIGKILL)
        return found

    def sleep_for(self, seconds: float) -> None:
        """A simulated system sleep: the program's process tree stands still while
        CLOCK_BOOTTIME and the wall clock move on."""
        kill_group(self.program.pid, signal.SIGSTOP)
        shift = int(seconds * 1e9)
        self.shift_path.write_bytes(struct.pack("<qq", shift, shift))
        kill_group(self.program.pid, signal.SIGCONT)

    def hang_page(self, before=()):
        """Stops the page's process, not one of `before`, and has the engine ask it for an
        answer; gives the stopped processes and the moment."""
        # A stopped process answers nothing, as a page stuck in an endless script does not: the
        # engine's question to it goes unanswered alike. Only the page's process is stopped.
        stuck = wait_until(lambda: [pid for pid in web_processes(self.program.pid)
                                    if pid not in before], 20, "the web process")
        for pid in stuck:
            os.kill(pid, signal.SIGSTOP)
        stuck_at = time.monotonic()
        # The engine asks the page for an answer when it hands it a key (the focus is in the
        # page). A click, tried first, never made it ask: a stopped page has not taken the
        # pointer's move before the press.
        self.desktop.key("Tab")
        return stuck, stuck_at

    def assert_hang_noticed(self, stuck_at, count):
        wait_until(lambda: len(self.notices()) >= count, 40, "the notice on standard error")
        notice = self.notices()
        self.assertEqual(len(notice), count, notice)
        self.assertIn("did not respond for 10 s", notice[-1])
        # Not before the page has been stuck that long.
        self.assertGreaterEqual(time.monotonic() - stuck_at, 10)

    def quit_from_the_tray(self):
        desktop = self.desktop
        menus = lambda: desktop.popup_menus(self.program.pid)
        for icon in desktop.wait_for_tray_icons(2, pid=self.program.pid):
            desktop.click(*icon.centre, button=3)
            try:
                wait_until(menus, 3, "a menu")
            except SessionError:
                continue  # the shell's own icon: no menu
            desktop.key("Down", "Return")  # the first item: Quit
            return
        self.fail("no tray icon of the program opens a menu")

    def assert_a_fresh_working_page(self, lost, since, within):
        """The page is a new one in a new process, and it works: its request reaches the
        program. The fresh page has no time set, so Start warns; on the old page Start would
        only pause the countdown."""
        page = self.page

        def warned():
            page.click_start()
            try:
                return self.desktop.find_window("Invalid Timer", pid=self.program.pid, timeout=2)
            except SessionError:
                return None
        wait_until(warned, within, "the warning from the reloaded page", interval=0)
        self.assertLess(time.monotonic() - since, within)
        self.assertEqual(set(lost) & set(web_processes(self.program.pid)), set())
        self.desktop.key("Return")
        wait_until(lambda: not self.desktop.windows("Invalid Timer", pid=self.program.pid), 10,
                   "the warning to close")

    def test_a_lost_web_process_reloads_the_page_and_the_program_goes_on(self):
        page = self.page
        page.set_time(30)
        page.press_start()  # a countdown runs when the process is lost
        time.sleep(1.5)
        killed = self.kill_web_processes()
        lost_at = time.monotonic()

        wait_until(self.notices, 10, "the notice on standard error")
        notice = self.notices()
        self.assertEqual(len(notice), 1, notice)
        self.assertIn("countdown", notice[0])
        self.assert_a_fresh_working_page(killed, lost_at, 30)

        self.quit_from_the_tray()
        self.assertEqual(self.program.wait(timeout=15), 0)
        self.assertEqual(len(self.notices()), 1)

    def test_a_page_that_stops_responding_is_ended_and_loaded_again(self):
        page = self.page
        page.set_time(30)
        page.press_start()
        time.sleep(1.5)
        stuck, stuck_at = self.hang_page()
        self.assert_hang_noticed(stuck_at, 1)
        self.assert_a_fresh_working_page(stuck, stuck_at, 60)

        # The watch is armed again for the new page: a second hang, once the first loss is
        # far enough behind not to count against it, is noticed and recovered alike.
        self.sleep_for(120)
        stuck_again, stuck_at = self.hang_page(before=stuck)
        self.assert_hang_noticed(stuck_at, 2)
        self.assert_a_fresh_working_page(stuck_again, stuck_at, 60)

        self.quit_from_the_tray()
        self.assertEqual(self.program.wait(timeout=15), 0)
        self.assertEqual(len(self.notices()), 2)

    def test_a_second_loss_soon_after_ends_the_program_with_101(self):
        first = self.kill_web_processes()
        wait_until(self.notices, 10, "the notice on standard error")
        time.sleep(2)  # the new process has started its page
        self.kill_web_processes(before=first)
        self.assertEqual(self.program.wait(timeout=15), 101)
        stderr = self.program.stderr()
        self.assertRegex(stderr, r"fatal error at \S+ in .*: the web content process was lost "
                                 r"again within \d+ s")
        self.assertEqual(len(self.notices()), 1)


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

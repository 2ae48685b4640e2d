"""The real program through a simulated system sleep, and through a change of the wall clock.

A preloaded library (clock_shift.cpp) moves CLOCK_BOOTTIME and the wall clock ahead but not
CLOCK_MONOTONIC, as a Linux machine shows them after a suspend; the program's process tree is
stopped while they move, as a suspend stops it. A stand-in logind (logind_stand_in.py) on a bus of
the test's own in the place of the system bus says when the machine goes to sleep and wakes. The
read-out is read over AT-SPI, as a screen reader reads it."""

import os
import re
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
from test_accessibility import BLANK_SPOT, by_role
from test_wake import StandIn

OPTIONS = None
SUMMARY = "Time's up!"
MINUTE = 60
HOUR = 60 * MINUTE


def seconds_of(text: str) -> int:
    hours, minutes, seconds = re.fullmatch(r"(\d\d):(\d\d):(\d\d)", text).groups()
    return int(hours) * 3600 + int(minutes) * 60 + int(seconds)


class SleepTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1],
                                      accessibility=True)
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        shift_file = tempfile.NamedTemporaryFile(prefix="vornika-clock-shift-", delete=False)
        self.addCleanup(os.unlink, shift_file.name)
        self.shift_path = Path(shift_file.name)
        self.shifts = [0, 0]  # nanoseconds: CLOCK_BOOTTIME's, the wall clock's
        self.write_shifts()
        self.notifications = self.desktop.monitor_notifications()
        system_bus = self.desktop.start_system_bus()
        self.logind = StandIn(system_bus, "own")
        self.addCleanup(self.logind.stop)
        self.program = self.desktop.start_program(OPTIONS.program, env={
            "DBUS_SYSTEM_BUS_ADDRESS": system_bus,
            "LD_PRELOAD": os.environ["VORNIKA_CLOCK_SHIFT_PRELOAD"],
            "VORNIKA_CLOCK_SHIFT": str(self.shift_path),
            # The preloaded library comes before the sanitizer runtime; it has no sanitizers.
            "ASAN_OPTIONS": self.desktop.env["ASAN_OPTIONS"] + ":verify_asan_link_order=0"})
        self.window = self.desktop.find_window("Vornika", pid=self.program.pid)

    def tearDown(self):
        self.assertEqual(sanitizer_reports(self.program.stderr()), [])

    def write_shifts(self) -> None:
        self.shift_path.write_bytes(struct.pack("<qq", *self.shifts))

    def frozen(self, slept: float = 0, wall: float = 0) -> float:
        """Stops the program's process tree (its web processes share its group), moves the
        clocks and lets it go on; gives the moment it went on."""
        kill_group(self.program.pid, signal.SIGSTOP)
        self.shifts[0] += int(slept * 1e9)
        self.shifts[1] += int((slept + wall) * 1e9)
        self.write_shifts()
        kill_group(self.program.pid, signal.SIGCONT)
        return time.monotonic()

    def read_out(self) -> tuple[int, float, float]:
        """The read-out in seconds, with the moments just before and just after it was read."""
        before = time.monotonic()
        [timer] = by_role(self.desktop.accessible_tree(self.program.pid), "timer")
        return seconds_of(timer["text"]), before, time.monotonic()

    def assert_counted(self, earlier, later, slept: float, what: str) -> None:
        """`later` is `earlier` less the time between them (awake and slept), to the second."""
        left, before, after = earlier
        now_left, now_before, now_after = later
        most = left - slept - (now_before - after) + 1
        least = left - slept - (now_after - before) - 1
        print(f"{what}: {left} s left, then {now_left} s ({slept:.0f} s slept, "
              f"{now_after - before:.1f} s awake at most)")
        self.assertTrue(least <= now_left <= most,
                        f"{what}: {now_left} s left, expected {least:.1f} to {most:.1f}")

    def start_ten_minutes(self) -> None:
        desktop = self.desktop
        wait_until(lambda: by_role(desktop.accessible_tree(self.program.pid), "timer"), 30,
                   "the page's timer in the accessibility tree")
        x, y, _, _ = desktop.client_geometry(self.window)
        desktop.click(x + BLANK_SPOT[0], y + BLANK_SPOT[1])
        # Ten minutes, "Set time", "Start".
        desktop.key("Tab", "Tab", "1", "0", "Tab", "Tab", "Return", "Tab", "Return")
        start = wait_until(lambda: (lambda r: r if r[0] < 600 else None)(self.read_out()), 10,
                           "the ten-minute countdown to run")
        self.assertGreaterEqual(start[0], 595)

    def test_a_sleep_the_wall_clock_hides_is_counted_from_loginds_word(self):
        self.start_ten_minutes()
        before = self.read_out()
        # Eight minutes asleep, and the wall clock set back by as much meanwhile: neither of the
        # page's clocks shows the sleep, only logind's signal says there was one.
        self.logind.send("sleep")
        woke = self.frozen(slept=8 * MINUTE, wall=-8 * MINUTE)
        self.logind.send("wake")
        time.sleep(max(0.0, woke + 2.0 - time.monotonic()))
        self.assert_counted(before, self.read_out(), 8 * MINUTE, "8 minutes asleep, clock set back")

    def test_a_countdown_counts_through_sleep_ignores_clock_changes_and_ends_once(self):
        desktop = self.desktop
        self.start_ten_minutes()

        with self.subTest("the wall clock set on an hour, then back, leaves the count alone"):
            for change in (HOUR, -HOUR):
                before = self.read_out()
                self.frozen(wall=change)
                time.sleep(2)
                self.assert_counted(before, self.read_out(), 0, f"clock set by {change:+d} s")

        with self.subTest("after 8 minutes asleep, the read-out has lost them within a second"):
            before = self.read_out()
            woke = self.frozen(slept=8 * MINUTE)
            time.sleep(max(0.0, woke + 1.0 - time.monotonic()))
            after = self.read_out()
            self.assert_counted(before, after, 8 * MINUTE, "8 minutes asleep")
            self.assertGreater(after[0], 60)

        with self.subTest("a sleep past the end completes at waking: one notification, one dialog"):
            woke = self.frozen(slept=5 * MINUTE)
            calls = self.notifications.wait_for_calls(1, timeout=15)
            print(f"notification {time.monotonic() - woke:.1f} s after waking")
            self.assertEqual([c.summary for c in calls], [SUMMARY])
            dialog = desktop.find_window("Timer", pid=self.program.pid, timeout=15)
            time.sleep(3)
            self.assertEqual(len(self.notifications.calls()), 1)
            self.assertEqual(desktop.windows("Timer", pid=self.program.pid), [dialog])
            self.assertEqual(self.read_out()[0], 0)


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

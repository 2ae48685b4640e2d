"""The alerts of the real program on a desktop with a real notification server: the completion
notification as it goes over the bus, the completion dialog, and the warning for a start with no
time set. The screen is driven with the keyboard, as a user would."""

import sys
import time
import unittest
from typing import Callable

sys.dont_write_bytecode = True  # keep the source folder clean

from desktop_session import DesktopSession, SessionError, sanitizer_reports, test_main, wait_until

OPTIONS = None

# Focus order of the screen's controls, counted in presses of Tab from a page with no focus.
HOURS, MINUTES, SECONDS, SET_TIME, START, RESET = range(1, 7)
BLANK_SPOT = (40, 20)        # client coordinates above the screen column: no control there
START_COLOUR = "#FF6347"     # the Start/Pause button at rest

SUMMARY = "Time's up!"
BODY = "Congrats on completing a session! \U0001F389"


class TimerPage:
    """The timer screen in the program's window, driven with the keyboard."""

    def __init__(self, desktop: DesktopSession, window: int):
        self.desktop = desktop
        self.window = window
        self.start_button = wait_until(
            lambda: desktop.colour_region(desktop.screenshot("page", window), START_COLOUR),
            20, "the page with its Start button", interval=0.25)
        self.focused = None

    def client_point(self, point: tuple[int, int]) -> tuple[int, int]:
        x, y, _, _ = self.desktop.client_geometry(self.window)
        return x + point[0], y + point[1]

    def focus_page(self) -> None:
        """Puts the keyboard focus in the page with no control focused, as at first."""
        self.desktop.click(*self.client_point(BLANK_SPOT))
        self.focused = 0

    def focus(self, control: int) -> None:
        if self.focused is None or control < self.focused:
            self.focus_page()
        if control > self.focused:
            self.desktop.key(*["Tab"] * (control - self.focused))
        self.focused = control

    def set_time(self, seconds: int) -> None:
        """Picks the seconds (below 60) and presses "Set time"."""
        self.focus(SECONDS)
        self.desktop.key(*str(seconds))
        self.focus(SET_TIME)
        self.desktop.key("Return")

    def press_start(self) -> None:
        self.focus(START)
        self.desktop.key("Return")

    def click_start(self) -> None:
        button = self.start_button
        self.desktop.click(*self.client_point((button.x + button.width // 2,
                                               button.y + button.height // 2)))


class HiddenCount:
    """A countdown started and then hidden in the tray, for a test to see that it still ends on
    time: a hidden page arms no timer a second, only one for the end."""

    SECONDS = 9  # long enough to hide the window before it ends

    def __init__(self, test: unittest.TestCase, desktop: DesktopSession, window: int):
        self.test = test
        self.notifications = desktop.monitor_notifications()
        page = TimerPage(desktop, window)
        page.set_time(self.SECONDS)
        page.press_start()
        self.started = time.time()

    def assert_ends_on_time(self, hidden: Callable[[], bool]) -> None:
        """Waits for the notification and checks that it came on time, the window still hidden."""
        call = self.notifications.wait_for_calls(1, timeout=20)[0]
        self.test.assertEqual(call.summary, SUMMARY)
        self.test.assertTrue(hidden(), "the count ended after the window was shown")
        # Not early, and not lost for long on a busy machine.
        self.test.assertGreaterEqual(call.time - self.started, self.SECONDS - 0.1)
        self.test.assertLess(call.time - self.started, self.SECONDS + 3)


class AlertsTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        self.notifications = self.desktop.monitor_notifications()
        self.program = self.desktop.start_program(OPTIONS.program)
        self.window = self.desktop.find_window("Vornika", pid=self.program.pid)
        self.page = TimerPage(self.desktop, self.window)

    def tearDown(self):
        self.assertEqual(sanitizer_reports(self.program.stderr()), [])

    def dialog(self, title: str) -> int:
        """The program's dialog with that title, once it shows, checked to be modal to the
        main window."""
        dialog = self.desktop.find_window(title, pid=self.program.pid, timeout=15)
        self.assertNotEqual(dialog, self.window)
        properties = self.desktop.x(["xprop", "-id", str(dialog), "WM_TRANSIENT_FOR",
                                     "_NET_WM_STATE"])
        self.assertIn(f"window id # {self.window:#x}", properties)
        self.assertIn("_NET_WM_STATE_MODAL", properties)
        return dialog

    def close_dialog(self, title: str, key: str) -> None:
        self.desktop.key(key)
        wait_until(lambda: not self.desktop.windows(title, pid=self.program.pid), 10,
                   f"the dialog {title!r} to close")

    def assert_no_dialog_appears(self, title: str, within: float) -> None:
        with self.assertRaises(SessionError, msg=f"a dialog {title!r} appeared"):
            self.desktop.find_window(title, pid=self.program.pid, timeout=within)

    def test_a_completed_countdown_sends_one_notification_then_shows_the_dialog(self):
        page = self.page
        page.set_time(2)
        page.press_start()
        started = time.time()

        calls = self.notifications.wait_for_calls(1, timeout=15)
        call = calls[0]
        self.assertEqual((call.app_name, call.summary, call.body), ("Vornika", SUMMARY, BODY))
        self.assertEqual(call.hints.get("desktop-entry"), "com.vornika.app")
        self.assertIs(call.hints.get("suppress-sound"), True)
        self.assertEqual(call.hints.get("sender-pid"), self.program.pid)
        self.assertEqual((call.replaces_id, call.app_icon, call.actions), (0, "", []))
        self.assertEqual(call.expire_timeout, -1)  # the server's default
        # Two seconds after the key press: not early, and not lost for long on a busy machine.
        self.assertGreaterEqual(call.time - started, 1.9)
        self.assertLess(call.time - started, 5)

        self.dialog("Timer")
        self.desktop.screenshot("completion-dialog")
        # The read-out is 00:00:00 again, so a click on Start would raise the warning, were the
        # main window not blocked while the dialog is open.
        page.click_start()
        self.assert_no_dialog_appears("Invalid Timer", within=1.5)
        self.close_dialog("Timer", "Return")

        # Once it is closed, the same click reaches the page (and so was truly blocked before).
        page.click_start()
        self.dialog("Invalid Timer")
        self.close_dialog("Invalid Timer", "Return")
        self.assertEqual(len(self.notifications.calls()), 1)

    def test_start_with_no_time_set_warns_without_a_notification(self):
        page = self.page
        for close_key in ("Return", "Escape"):
            with self.subTest(close_with=close_key):
                page.press_start()
                self.dialog("Invalid Timer")
                self.desktop.screenshot(f"invalid-timer-{close_key.lower()}")
                self.close_dialog("Invalid Timer", close_key)
        # The second warning came from the same key on the same button: the focus went back to
        # it and the page took keys again. No warning sends a notification.
        self.assertEqual(self.notifications.calls(), [])

        # And the window works as before: a countdown runs to its end.
        page.set_time(1)
        page.press_start()
        self.assertEqual([c.summary for c in self.notifications.wait_for_calls(1)], [SUMMARY])
        self.dialog("Timer")
        self.close_dialog("Timer", "Return")


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

"""The desktop services on their own, through a probe program (services_probe.cpp): the message
dialog's answers, and a notification body holding markup's special characters as the
notification server receives it."""

import sys
import unittest
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # keep the source folder clean

from desktop_session import DesktopSession, sanitizer_reports, test_main, wait_until

OPTIONS = None
DIALOG = "Probe dialog"
BODY = 'if a < b && c > d then "e" or \'f\' &amp; <b>g</b>'


class ServicesProbeTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)

    def finish(self, probe, last):
        """The probe's line that starts with `last`, once the probe has ended cleanly after it."""
        line = probe.wait_for_line(lambda line: line.startswith(last), timeout=15)
        self.assertEqual(probe.wait(timeout=15), 0)
        self.assertEqual(sanitizer_reports(probe.stderr()), [])
        return line

    def test_the_dialog_answers_true_for_its_button_and_false_otherwise(self):
        desktop = self.desktop

        def click_the_button(dialog):
            # The only button sits in the bottom right corner of the dialog.
            x, y, width, height = desktop.client_geometry(dialog)
            desktop.click(x + width - 24, y + height - 18)

        cases = [
            ("a click on the button", click_the_button, "true"),
            ("Return", lambda dialog: desktop.key("Return"), "true"),
            ("Escape", lambda dialog: desktop.key("Escape"), "false"),
            ("the close box", desktop.close_window, "false"),
        ]
        for name, answer, expected in cases:
            with self.subTest(name):
                probe = desktop.start_program(OPTIONS.program, ["dialog"])
                dialog = desktop.find_window(DIALOG, pid=probe.pid)
                wait_until(lambda: desktop.active_window() == dialog, 10, "the dialog's focus")
                answer(dialog)
                self.assertEqual(self.finish(probe, "ANSWER "), f"ANSWER {expected} later")

    def test_without_a_display_the_dialog_answers_false_at_once(self):
        probe = self.desktop.start_program(OPTIONS.program, ["dialog"],
                                           env={"DISPLAY": "", "WAYLAND_DISPLAY": ""})
        self.assertEqual(self.finish(probe, "ANSWER "), "ANSWER false at-once")

    def test_a_body_with_markup_characters_reaches_the_server_as_written(self):
        # The server here reads markup in bodies, so the text must arrive escaped: read as
        # markup, as the server reads it, it is the text that was sent, character for character.
        capabilities = self.desktop.x(["dbus-send", "--session", "--print-reply",
                                       "--dest=org.freedesktop.Notifications",
                                       "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications.GetCapabilities"])
        self.assertIn('"body-markup"', capabilities)
        monitor = self.desktop.monitor_notifications()
        probe = self.desktop.start_program(OPTIONS.program, ["notify", BODY])
        self.finish(probe, "SENT")
        call = monitor.wait_for_calls(1)[0]
        self.assertEqual(call.summary, "Probe")
        self.assertEqual(ElementTree.fromstring(f"<body>{call.body}</body>").text, BODY)


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

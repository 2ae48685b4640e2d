"""The real vornika.exe under Wine with a stand-in WebView2 runtime beside it: a loader DLL of the
test's own (webview2_standin/) that plays the browser against the program's WebView2 code and
checks it against the rules of WebView2's reference and against the program's own acceptance
checks. Each test is one run of the stand-in, named by STANDIN_RUN; the stand-in prints
"webview2-standin: BROKEN <rule>: ..." for each reference rule broken, "webview2-standin:
REJECTED <check>: ..." for each program check failed, "webview2-standin: <run> done" when its
steps are over, and both counts as the process ends. A run passes when the steps are done, the
program ends as it should, and nothing was broken or rejected."""

import subprocess
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "e2e"))

from desktop_session import wait_until  # noqa: E402
from standin_log import check_rules_held, replies, standin_options  # noqa: E402
from wine_session import WineDesktop  # noqa: E402

OPTIONS = None
TITLE = "Vornika"
# WM_POWERBROADCAST's events of one wake: the automatic resume, then the user's.
PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND = 0x12, 0x7


def notice(why):
    """The program's line for a lost page of its one window that it loads again."""
    return (f'the web content process of window "main" was lost ({why}); the window loads its '
            f"page again, and a countdown that was running is lost\n")


class WebView2Test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One prefix for all runs: making one takes most of a run's time.
        cls.desktop = WineDesktop(OPTIONS.artifacts, name="windows-webview2")
        cls.desktop.start()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def start(self, run):
        self.dump = self.desktop.home / f"document-{run}.html"
        program = self.desktop.start_beside_loader(
            OPTIONS.program, OPTIONS.standin, f"program-{run}",
            env={"STANDIN_RUN": run, "STANDIN_DOCUMENT_DUMP": "Z:" + str(self.dump)})
        self.addCleanup(program.stop)
        return program

    def wait_for(self, program, line, timeout=120):
        """Waits for the stand-in's `line`; a program that ends first fails with its output."""
        wanted = f"webview2-standin: {line}\n"
        wait_until(lambda: wanted in program.stderr() or not program.running(), timeout,
                   f"the stand-in's line {line!r}")
        self.assertIn(wanted, program.stderr(), f"the program ended before {line!r}")

    def assert_rules_held(self, program, at_least=10):
        check_rules_held(self, program.stderr(), at_least)

    def run_to_the_end(self, run, during=None):
        """Starts the run, waits for its steps, closes the window and checks the rules."""
        program = self.start(run)
        window = self.desktop.find_window(TITLE, pid=program.pid, timeout=90)
        self.wait_for(program, "screen shown")
        if during:
            during(program)
        self.wait_for(program, f"{run} done")
        self.desktop.close_window(window)
        self.assertEqual(program.wait(timeout=30), 0, program.stderr())
        self.assert_rules_held(program)
        return program

    # -- runs ------------------------------------------------------------------------------

    def test_start_and_a_session_of_requests(self):
        def dialogs(program):
            self.desktop.answer_dialog("Timer", program.pid, "Return")
            self.desktop.answer_dialog("Invalid Timer", program.pid, "Escape")
        program = self.run_to_the_end("session", dialogs)
        # The first document is the interface's own page, byte for byte.
        self.assertEqual(self.dump.read_bytes(), OPTIONS.document.read_bytes())
        self.assertIn("webview2-standin: reply memory 200 ", program.stderr())

    def test_moves_resizes_hiding_minimising_and_restoring(self):
        self.run_to_the_end("window")

    def test_foreign_navigations_frames_and_new_windows(self):
        self.run_to_the_end("navigation")

    def test_answers_that_cannot_be_made(self):
        self.run_to_the_end("respond-failures")

    def test_process_failures_bring_the_screen_back(self):
        for run, why in [("renderer-exit", "its page process ended"),
                         ("browser-exit", "its browser process ended")]:
            with self.subTest(run):
                program = self.run_to_the_end(run)
                stderr = program.stderr()
                self.assertEqual(stderr.count("webview2-standin: screen shown\n"), 2, stderr)
                self.assertEqual(stderr.count(notice(why)), 1, stderr)

    def test_a_page_that_stops_responding_is_loaded_again(self):
        program = self.run_to_the_end("renderer-unresponsive")
        stderr = program.stderr()
        self.assertIn("webview2-standin: the renderer is unresponsive\n", stderr)
        self.assertEqual(stderr.count("webview2-standin: screen shown\n"), 2, stderr)
        self.assertEqual(stderr.count(notice("its page did not respond for 10 s")), 1, stderr)

    def test_what_a_lost_view_still_sends_leaves_the_view_made_again_alone(self):
        # Its bridge script's completion, its environment's controller (made and E_ABORT), a
        # request and a page process's end, all after the view is made again; and a request it
        # left held, which the new page's replaces.
        program = self.run_to_the_end("late-deliveries")
        stderr = program.stderr()
        self.assertEqual(stderr.count("webview2-standin: screen shown\n"), 1, stderr)
        self.assertEqual(stderr.count(notice("its browser process ended")), 1, stderr)
        self.assertIn("webview2-standin: reply lost-view 503 \n", stderr)

    def test_a_window_closed_while_its_browser_is_made_again_gets_no_view(self):
        program = self.run_to_the_end("closed-while-remade")
        stderr = program.stderr()
        self.assertIn("webview2-standin: the new browser is ready after the window is gone\n",
                      stderr)
        self.assertEqual(stderr.count(notice("its browser process ended")), 1, stderr)

    def test_each_resume_answers_the_held_wait_for_wake_once(self):
        def power(*events):
            sent = subprocess.run(["wine", str(OPTIONS.tray_messages), "power",
                                   *map(str, events)],
                                  env={**self.desktop.env, "WINEDEBUG": "-all"},
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual(sent.returncode, 0, sent.stderr)

        def resumes(program):
            self.wait_for(program, "wake-first was looked at")
            power(PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND)
            self.wait_for(program, "wake-second was looked at")
            power(PBT_APMRESUMEAUTOMATIC)
        program = self.run_to_the_end("wake", resumes)
        answers = replies(program.stderr())
        self.assertEqual((answers["wake-first"], answers["wake-second"]),
                         ((200, '{"wakes":1}'), (200, '{"wakes":2}')))

    def test_a_window_closed_before_its_view_is_made_ends_as_a_close(self):
        program = self.start("close-early")
        window = self.desktop.find_window(TITLE, pid=program.pid, timeout=90)
        self.desktop.close_window(window)
        self.assertEqual(program.wait(timeout=30), 0, program.stderr())
        self.assertIn("webview2-standin: the parent window goes before its view is made: "
                      "E_ABORT\n", program.stderr())
        self.assertNotIn("screen shown", program.stderr())
        self.assert_rules_held(program, at_least=3)

    def test_a_process_that_ends_again_at_once_ends_with_the_report(self):
        for run, why in [("renderer-exit-twice", "its page process ended"),
                         ("browser-exit-twice", "its browser process ended")]:
            with self.subTest(run):
                program = self.start(run)
                self.assertEqual(program.wait(timeout=120), 101, program.stderr())
                stderr = program.stderr()
                self.assertRegex(stderr, r"fatal error at shell/\S+\.cpp:\d+ in .*: the web "
                                         r"content process was lost again within 60 s "
                                         rf"\({why}\)")
                self.assertEqual(stderr.count(notice(why)), 1, stderr)
                self.assert_rules_held(program)

    def test_a_browser_that_cannot_be_made_again_ends_with_the_report(self):
        program = self.start("browser-lost")
        # No wait for the window: the program may end before a look-up finds it.
        self.wait_for(program, "screen shown")
        self.assertEqual(program.wait(timeout=60), 101, program.stderr())
        self.assertRegex(program.stderr(),
                         r"fatal error at shell/win32/\S+\.cpp:\d+ in .*: Failed to setup app: "
                         r"the web view could not be made: the WebView2 environment could not "
                         r"be created")
        self.assert_rules_held(program)


if __name__ == "__main__":
    OPTIONS = standin_options(sys.argv)
    unittest.main()

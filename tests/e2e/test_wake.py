"""The machine's word that it woke, end to end: a stand-in logind (logind_stand_in.py) on a bus of
the test's own in the place of the system bus, and the probe program (shell_probe.cpp) showing a
page that waits for wake notices as the interface does (wake_page.html)."""

import json
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean

from desktop_session import (DesktopSession, kill_group, sanitizer_reports, test_main,
                             wait_until)

OPTIONS = None
PAGE = Path(__file__).with_name("wake_page.html")
STAND_IN = Path(__file__).with_name("logind_stand_in.py")


class StandIn:
    """One peer of the stand-in bus, sending logind's signal on request."""

    def __init__(self, address: str, mode: str):
        self.process = subprocess.Popen([sys.executable, str(STAND_IN), address, mode],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().strip()
        if line != "READY":
            self.process.kill()
            raise AssertionError(f"the {mode} stand-in did not start ({line!r})")

    def send(self, word: str) -> None:
        self.process.stdin.write(word + "\n")
        self.process.stdin.flush()
        assert self.process.stdout.readline().strip() == f"SENT {word}"

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=5)
        self.process.stdout.close()


class WakeTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)

    def start_probe(self, system_bus: str):
        self.probe = self.desktop.start_program(OPTIONS.program, [str(PAGE)],
                                                env={"DBUS_SYSTEM_BUS_ADDRESS": system_bus})
        self.addCleanup(lambda: self.assertEqual(sanitizer_reports(self.probe.stderr()), []))

    def reports(self) -> list[dict]:
        return [json.loads(line[len("REPORT "):]) for line in self.probe.lines()
                if line.startswith("REPORT ")]

    def wait_for_report(self, report: dict, timeout: float = 15) -> None:
        wait_until(lambda: report in self.reports(), timeout, f"the page to report {report}")

    def stand_in(self, address: str, mode: str) -> StandIn:
        peer = StandIn(address, mode)
        self.addCleanup(peer.stop)
        return peer

    def test_the_page_hears_each_resume_from_logind_and_from_nobody_else(self):
        address = self.desktop.start_system_bus()
        logind = self.stand_in(address, "own")
        impostor = self.stand_in(address, "impostor")
        self.start_probe(address)
        self.wait_for_report({"asking": 0}, timeout=30)
        # The request is out and held: nothing answers it without a resume.
        impostor.send("wake")
        logind.send("sleep")
        time.sleep(2)
        self.assertEqual(self.reports(), [{"asking": 0}])

        # A sleep as the machine does it: the program stands still between the two signals.
        kill_group(self.probe.pid, signal.SIGSTOP)
        kill_group(self.probe.pid, signal.SIGCONT)
        logind.send("wake")
        self.wait_for_report({"wakes": 1})
        self.wait_for_report({"asking": 1})

        # logind restarts under a new name on the bus; the program still hears it.
        logind.stop()
        logind = self.stand_in(address, "own")
        logind.send("wake")
        self.wait_for_report({"wakes": 2})
        self.assertEqual([r for r in self.reports() if "error" in r], [])

    def test_without_a_system_bus_the_page_is_told_and_nothing_is_printed(self):
        self.start_probe(f"unix:path={self.desktop.home}/no-such-bus")
        wait_until(lambda: any("error" in r for r in self.reports()), 30, "the page's error")
        [error] = [r["error"] for r in self.reports() if "error" in r]
        self.assertIn("wake notices are unavailable", error)
        printed = self.probe.stderr().lower()
        for word in ("bus", "logind", "wake"):
            self.assertNotIn(word, printed)


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

"""The Debian 13 test killed with SIGKILL while the installed program runs inside its root, as a
test runner kills a test that outran its time: the machine must show no mount at or under the root
(nor any new one under its folder), no process whose root is there, and a file in /tmp as it was;
the next run's sweep then deletes the root it left.

    test_debian13_killed.py --package-tree DIR --version X.Y.Z --cache DIR --artifacts DIR
"""

from __future__ import annotations

import queue
import secrets
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
here = Path(__file__).resolve().parent
from debian_root import ROOTS, mounts_under, processes_rooted_in, sweep  # noqa: E402

ARGUMENTS: list[str]
# Making the root from nothing, the upgrade and the installation, then the program's start.
READY_TIMEOUT = 1500


class KilledTest(unittest.TestCase):
    maxDiff = None
    def test_killed_while_the_program_runs_leaves_the_machine_as_it_was(self):
        with tempfile.NamedTemporaryFile("w", dir="/tmp", prefix="vornika-marker-") as marker:
            content = secrets.token_hex(16)
            marker.write(content)
            marker.flush()
            before = mounts_under(ROOTS.resolve())
            root = self.kill_when_running()
            # The kernel takes a moment to end what ran in the killed namespaces.
            deadline = time.monotonic() + 15
            while processes_rooted_in(root) and time.monotonic() < deadline:
                time.sleep(0.2)
            left = {"processes rooted there": processes_rooted_in(root),
                    "mounts at or under the root": mounts_under(root),
                    f"new mounts in {ROOTS}": sorted(set(mounts_under(ROOTS.resolve())) -
                                                     set(before)),
                    "the marker in /tmp changed": Path(marker.name).read_text() != content}
            self.assertEqual({what: found for what, found in left.items() if found}, {},
                             "the killed test left this on the machine")

            self.assertTrue(root.is_dir(), "a killed run cannot have deleted its root")
            self.assertIn(root, sweep())
            self.assertFalse(root.exists())
            self.assertEqual(Path(marker.name).read_text(), content)

    def kill_when_running(self) -> Path:
        """Runs the Debian 13 test, kills it once the program runs inside its root, and gives
        the root's path."""
        test = subprocess.Popen([sys.executable, str(here / "test_deb_on_debian13.py"),
                                 *ARGUMENTS], stdout=subprocess.PIPE, text=True)
        lines: queue.Queue[str | None] = queue.Queue()
        def read() -> None:
            for line in test.stdout:
                lines.put(line)
            lines.put(None)  # the test's output ended: it is no longer going to say it runs
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        root = None
        deadline = time.monotonic() + READY_TIMEOUT
        try:
            while True:
                try:
                    line = lines.get(timeout=max(deadline - time.monotonic(), 0.1))
                except queue.Empty:
                    self.fail("the program did not start in the root in time")
                if line is None:
                    self.fail(f"the Debian 13 test ended (status {test.wait()}) before its program ran")
                print(line, end="", flush=True)
                if line.startswith("root: "):
                    root = Path(line.split(": ", 1)[1].strip())
                if line.startswith("running in the root: "):
                    break
                self.assertIsNone(test.poll(), "the Debian 13 test ended before its program ran")
            assert root is not None
            # The check below must be able to see such processes from the machine.
            self.assertNotEqual(processes_rooted_in(root), [], "the program is not seen running")
        finally:
            test.send_signal(signal.SIGKILL)
            self.assertEqual(test.wait(timeout=30), -signal.SIGKILL)
            reader.join(timeout=30)  # the pipe ends once nothing of the test holds it
            test.stdout.close()
        print(f"killed the Debian 13 test while its program ran in {root}", flush=True)
        return root


if __name__ == "__main__":
    ARGUMENTS = sys.argv[1:]
    unittest.main(argv=[sys.argv[0]])

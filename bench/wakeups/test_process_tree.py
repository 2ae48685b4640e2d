"""The wake-up counting of process_tree.py against a child whose figures are known:

    python3 -m unittest bench/wakeups/test_process_tree.py
"""

import subprocess
import sys
import textwrap
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
from process_tree import measure  # noqa: E402

NAPS = 30
# A thread born after the window opens naps NAPS times (each nap a wake-up), lingers past a few
# polls and ends well before the window closes; the process's first thread sleeps throughout.
CHILD = textwrap.dedent(f"""
    import threading, time
    def napper():
        for _ in range({NAPS}):
            time.sleep(0.01)
        time.sleep(0.4)
    time.sleep(0.5)
    thread = threading.Thread(target=napper)
    thread.start()
    thread.join()
    time.sleep(60)
""")


class MeasureTest(unittest.TestCase):
    def test_a_thread_that_ends_in_the_window_keeps_its_wakeups(self):
        child = subprocess.Popen([sys.executable, "-c", CHILD])
        try:
            time.sleep(0.2)  # the interpreter is up and asleep
            window = measure(child.pid, 2.5)
        finally:
            child.kill()
            child.wait()
        napper = [t for t in window.threads.values() if t.name != "main"]
        self.assertEqual(len(napper), 1, f"threads seen: {window.threads}")
        self.assertGreaterEqual(napper[0].wakeups, NAPS)
        self.assertLess(napper[0].wakeups, NAPS + 10)  # counted from its birth, not before
        self.assertEqual(window.ended_threads, 1)
        self.assertGreaterEqual(window.wakeups_per_s * window.seconds, NAPS)


if __name__ == "__main__":
    unittest.main()

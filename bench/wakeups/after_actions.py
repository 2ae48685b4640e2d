"""Wake-ups and CPU of the whole program in the seconds after each step of setting a countdown.

The program is shown from its tray icon (at the click's 600 x 400) and driven as a user would:
a click on a blank spot of the page, the pointer taken off the window, Tab to the hours, a typed
hour, Tab to "Set time" and Return, Tab to "Start" and Return. After each action the process tree
is measured for --seconds (process_tree.py), so that what an action sets going shows apart from
what the count costs once it runs. Prints one line an action with its top threads; never fails on
the figures.

    python3 after_actions.py --program build/bench/vornika [--seconds 7] [--env NAME=VALUE]
"""

import argparse
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "bench" / "countdown"))
from countdown_bench import BLANK_SPOT  # noqa: E402
from desktop_session import DesktopSession  # noqa: E402
from process_tree import load_average, measure  # noqa: E402
from wakeups_bench import OUTSIDE_SPOT, Vornika  # noqa: E402


def actions(desktop: DesktopSession, window: int):
    """(label, what to do) in the order a user sets and starts a one-hour countdown."""
    x, y, _, _ = desktop.client_geometry(window)
    return [
        ("at rest", lambda: None),
        ("click on the page", lambda: desktop.click(x + BLANK_SPOT[0], y + BLANK_SPOT[1])),
        ("pointer off", lambda: desktop.move_pointer(*OUTSIDE_SPOT)),
        ("Tab to hours", lambda: desktop.key("Tab")),
        ("type 1", lambda: desktop.key("1")),
        ("Tab to Set time", lambda: desktop.key("Tab", "Tab", "Tab")),
        ("Return: set", lambda: desktop.key("Return")),
        ("Tab to Start", lambda: desktop.key("Tab")),
        ("Return: start", lambda: desktop.key("Return")),
        ("counting", lambda: None),
    ]


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--seconds", type=float, default=7, help="measured after each action")
    parser.add_argument("--top", type=int, default=4)
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="environment for the program, to try a setting")
    options = parser.parse_args()
    env = dict(item.split("=", 1) for item in options.env)

    print(f"each action measured for {options.seconds:.0f} s; load average "
          f"{load_average()} at the start" + (f"; program environment {env}" if env else ""))
    with tempfile.TemporaryDirectory() as artifacts, \
            DesktopSession(Path(artifacts), name="after-actions") as desktop:
        program = Vornika(desktop, options.program, env)
        try:
            desktop.move_pointer(*OUTSIDE_SPOT)
            time.sleep(3)  # the tray menu's closing and the first paint at the new size
            for label, act in actions(desktop, program.window):
                act()
                window = measure(program.pid, options.seconds)
                top = sorted(window.by_thread().items(), key=lambda item: -item[1])
                threads = ", ".join(f"{key} {rate:.2f}" for key, rate in top[:options.top])
                print(f"{label:18}{window.wakeups_per_s:8.2f} wake-ups/s"
                      f"{window.cpu_percent:6.2f} % CPU   {threads}", flush=True)
        finally:
            program.stop()


if __name__ == "__main__":
    main()

"""Wake-ups and CPU of the whole program, shown and hidden, idle and counting, against two floors.

On a throwaway desktop (Xvfb, openbox, trayer, a session bus, dunst) each round starts, one after
the other:

- vornika, driven as a user would: the window shown and idle; hidden through the tray menu's
  "Hide"; shown again through "Show", a one-hour countdown set in the drop-downs and started from
  the keyboard, counting shown; hidden again, counting hidden;
- floor, the start-up floor's bare web view with its still read-out, shown and hidden;
- tick-floor, the same web view whose read-out counts down once a second from a page timer;
- tick-log, the tick-floor writing one console line a second as well, the line of the program's
  permission check at every step of the count.

Each state settles for --settle seconds and is then measured for --seconds: the voluntary context
switches (wake-ups) of every thread of the process tree (the program, the web view's web and
network processes), threads that end in the window included, and the CPU time of the tree. The
settling seconds are measured too and shown apart: what the action that entered the state set
going. Prints every window with the load average beside it, the medians over the rounds, and the
threads that wake most. Never fails on the figures.

    python3 wakeups_bench.py --program build/bench/vornika \\
        --floor build/bench/bench/wakeups/wakeup_floor [--runs 3] [--seconds 30]
"""

import argparse
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "bench" / "countdown"))
from countdown_bench import BLANK_SPOT, TRAY_MENU, menu_icon, menus, set_duration  # noqa: E402
from desktop_session import DesktopSession, kill_group, wait_until  # noqa: E402
from process_tree import Window, load_average, measure  # noqa: E402

COUNTDOWN_S = 3600
OUTSIDE_SPOT = (1, 1)  # the desktop's top left: no window, the tray is at the top right
STATES = ("shown+idle", "hidden+idle", "shown+counting", "hidden+counting")
FLOOR_STATES = ("shown", "hidden")
# The floors beside the program's states: the still page beside idle, the ticking one beside
# counting, and the ticking one that also logs a console line a second, as the permission check
# at every step of the count does.
FLOORS = {"floor": [], "tick-floor": ["--tick"], "tick-log": ["--tick-log"]}
TARGETS = ("targets, hidden+counting: at most 2 wake-ups/s above hidden+idle and 0.2 % of a core;"
           " shown+counting: at most 0.5 % of a core")


class Vornika:
    def __init__(self, desktop: DesktopSession, path: Path, env: dict[str, str]):
        self.desktop = desktop
        self.program = desktop.start_program(path, env=env)
        self.pid = self.program.pid
        self.window = desktop.find_window("Vornika", pid=self.pid)
        desktop.wait_for_content(self.window, "page", min_colours=64)
        self.icon = menu_icon(desktop, self.pid)  # opening the menu also shows the window
        wait_until(lambda: desktop.is_viewable(self.window), 10, "the window shown")

    def tray(self, item: str) -> None:
        self.desktop.click(*self.icon.centre, button=3)
        wait_until(lambda: menus(self.desktop, self.pid), 5, "the tray menu")
        self.desktop.key(*["Down"] * (TRAY_MENU.index(item) + 1), "Return")
        shown = item == "show"
        wait_until(lambda: self.desktop.is_viewable(self.window) == shown, 5,
                   f"the window {'shown' if shown else 'hidden'}")

    def enter(self, state: str) -> None:
        """From the state before it in STATES."""
        if state == "hidden+idle" or state == "hidden+counting":
            self.tray("hide")
        elif state == "shown+counting":
            self.tray("show")
            set_duration(self.desktop, self.window, COUNTDOWN_S)
            self.desktop.key("Return")  # "Start" has the focus

    def stop(self) -> None:
        self.program.stop()


class Floor:
    def __init__(self, desktop: DesktopSession, path: Path, args: list[str]):
        self.desktop = desktop
        self.process = subprocess.Popen([str(path), *args], env=desktop.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, text=True,
                                        start_new_session=True)
        self.pid = self.process.pid
        try:
            self.window = desktop.find_window("Floor", pid=self.pid)
            desktop.wait_for_content(self.window, "floor", min_colours=8)
        except BaseException:
            self.stop()  # the desktop does not know this process: leave nothing behind
            raise

    def enter(self, state: str) -> None:
        if state == "hidden":
            assert self.process.stdin is not None
            self.process.stdin.write("hide\n")
            self.process.stdin.flush()
            wait_until(lambda: not self.desktop.is_viewable(self.window), 5, "the floor hidden")

    def stop(self) -> None:
        self.process.kill()
        self.process.wait()
        kill_group(self.pid, signal.SIGKILL)  # the web view's processes


def park_pointer(desktop: DesktopSession, subject, where: str) -> None:
    """What a shown page draws may depend on the pointer (hover states), so every program gets it
    in the same place: on a blank spot of its page's top left, or off its window."""
    if where == "inside" and desktop.is_viewable(subject.window):
        x, y, _, _ = desktop.client_geometry(subject.window)
        desktop.move_pointer(x + BLANK_SPOT[0], y + BLANK_SPOT[1])
    else:
        desktop.move_pointer(*OUTSIDE_SPOT)


def run_subject(desktop, subject, states, options, results, name, round_label):
    try:
        for state in states:
            subject.enter(state)
            park_pointer(desktop, subject, options.pointer)
            # What a state costs once it has settled, and apart from it the seconds just after
            # the action that entered it, where the engine may still be animating (README.md).
            settling = measure(subject.pid, options.settle)
            window = measure(subject.pid, options.seconds)
            load = load_average()
            results.setdefault((name, state), []).append((settling, window))
            print(f"{round_label} {name:10} {state:16} {window.wakeups_per_s:7.2f} wake-ups/s "
                  f"{window.cpu_percent:6.2f} % CPU   ({len(window.threads)} threads, "
                  f"{window.ended_threads} ended; load {load}); first {options.settle:.0f} s: "
                  f"{settling.wakeups_per_s:.2f} wake-ups/s {settling.cpu_percent:.2f} % CPU",
                  flush=True)
    finally:
        subject.stop()


def print_summary(results: dict[tuple[str, str], list[tuple[Window, Window]]], top: int,
                  settle: float) -> None:
    print()
    print(f"{'median of ' + str(len(next(iter(results.values())))) + ' rounds':28}"
          f"{'wake-ups/s':>12}{'CPU %':>9}   every round (wake-ups/s)"
          f"   first {settle:.0f} s: wake-ups/s, CPU %")
    medians = {}
    for (name, state), pairs in results.items():
        windows = [window for _, window in pairs]
        wakeups = [w.wakeups_per_s for w in windows]
        medians[(name, state)] = (statistics.median(wakeups),
                                  statistics.median(w.cpu_percent for w in windows))
        first = (statistics.median(s.wakeups_per_s for s, _ in pairs),
                 statistics.median(s.cpu_percent for s, _ in pairs))
        print(f"{name:10} {state:17}{medians[(name, state)][0]:12.2f}"
              f"{medians[(name, state)][1]:9.2f}   " + " ".join(f"{v:.2f}" for v in wakeups)
              + f"   {first[0]:.2f} {first[1]:.2f}")
    if ("vornika", "hidden+counting") in medians and ("vornika", "hidden+idle") in medians:
        counting, idle = medians[("vornika", "hidden+counting")], medians[("vornika", "hidden+idle")]
        shown = medians.get(("vornika", "shown+counting"), (0, 0))
        print(f"vornika hidden: counting wakes {counting[0] - idle[0]:+.2f}/s over idle and takes "
              f"{counting[1]:.2f} % of a core; shown+counting {shown[1]:.2f} % of a core")
        print(TARGETS)
    print()
    print(f"top {top} threads by wake-ups/s (median over the rounds; process/thread)")
    for (name, state), pairs in results.items():
        windows = [window for _, window in pairs]
        names = {key for window in windows for key in window.by_thread()}
        rates = {key: statistics.median(w.by_thread().get(key, 0) for w in windows)
                 for key in names}
        best = sorted(rates.items(), key=lambda item: -item[1])[:top]
        print(f"  {name} {state}: " + ", ".join(f"{key} {rate:.2f}" for key, rate in best))


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--floor", required=True, type=Path)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=30, help="length of each window")
    parser.add_argument("--settle", type=float, default=10,
                        help="seconds between entering a state and measuring it, measured apart")
    parser.add_argument("--top", type=int, default=8)
    parser.add_argument("--no-floors", action="store_true", help="measure the program alone")
    parser.add_argument("--pointer", choices=("outside", "inside"), default="outside",
                        help="where the pointer rests while a window is measured")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="environment for the program (not the floors), to try a setting")
    options = parser.parse_args()

    env = dict(item.split("=", 1) for item in options.env)
    results: dict[tuple[str, str], list[tuple[Window, Window]]] = {}
    print(f"each window {options.seconds:.0f} s after {options.settle:.0f} s of settling, the "
          f"pointer {options.pointer} the window; load average (1, 5, 15 min) beside each"
          + (f"; program environment {env}" if env else ""), flush=True)
    with tempfile.TemporaryDirectory() as artifacts, \
            DesktopSession(Path(artifacts), name="wakeups") as desktop:
        for run in range(1, options.runs + 1):
            label = f"run {run}"
            run_subject(desktop, Vornika(desktop, options.program, env), STATES, options,
                        results, "vornika", label)
            if options.no_floors:
                continue
            for name, args in FLOORS.items():
                run_subject(desktop, Floor(desktop, options.floor, args), FLOOR_STATES, options,
                            results, name, label)
    print_summary(results, options.top, options.settle)


if __name__ == "__main__":
    main()

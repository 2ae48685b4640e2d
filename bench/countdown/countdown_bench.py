"""How late a countdown of the real program ends while its window is hidden, and how much CPU the
whole program uses meanwhile.

On a throwaway desktop (Xvfb, openbox, trayer, a session bus, dunst) the program is started, the
duration is picked in its drop-downs and set, "Start" is pressed with the keyboard, and the window
is hidden at once through the tray menu's "Hide". The end is the completion notification's
Notify call as a bus monitor time-stamps it; the CPU time is the sum of utime and stime of the
program and all its descendants (the web view's web and network processes) between two samples
taken while the window is hidden and the countdown runs. Prints figures; never fails on them.

    python3 countdown_bench.py --program build/release/vornika [--seconds 600] [--shown]
"""

import argparse
import ctypes
import os
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from desktop_session import DesktopSession, wait_until  # noqa: E402

MAX_SECONDS = 23 * 3600 + 59 * 60 + 59
# Tab presses from a page with no focus to each control.
HOURS, MINUTES, SECONDS, SET_TIME, START = range(1, 6)
BLANK_SPOT = (20, 20)            # client coordinates with no control under them
TRAY_MENU = ["quit", "hide", "show"]
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def process_times(root: int) -> dict[int, tuple[str, int]]:
    """pid: (name, utime + stime in clock ticks) of `root` and all its descendants."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path(f"/proc/{entry}/stat").read_text()
        except OSError:
            continue  # gone meanwhile
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        table[int(entry)] = (int(fields[1]), name, int(fields[11]) + int(fields[12]))
    tree, frontier = {}, [root]
    while frontier:
        pid = frontier.pop()
        if pid in table:
            tree[pid] = table[pid][1:]
            frontier += [child for child, (parent, *_) in table.items() if parent == pid]
    return tree


def menus(desktop: DesktopSession, pid: int) -> list[str]:
    """The program's pop-up menus on the screen."""
    found = desktop.x(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), ""],
                      check=False).split()
    return [w for w in found if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in desktop.x(
        ["xprop", "-id", w, "_NET_WM_WINDOW_TYPE"], check=False)]


def menu_icon(desktop: DesktopSession, pid: int):
    """The program's own tray icon: of its two, the one that opens a menu. Leaves it closed."""
    for icon in desktop.wait_for_tray_icons(2, pid=pid):
        desktop.click(*icon.centre, button=3)
        try:
            wait_until(lambda: menus(desktop, pid), 3, "a menu")
        except AssertionError:
            continue
        desktop.key("Escape")
        wait_until(lambda: not menus(desktop, pid), 5, "the menu to close")
        return icon
    raise SystemExit("no tray icon of the program opens a menu")


def set_duration(desktop: DesktopSession, window: int, seconds: int) -> None:
    """Picks the duration in the drop-downs by typing their numbers, presses "Set time" and
    moves the focus to "Start"."""
    x, y, _, _ = desktop.client_geometry(window)
    desktop.click(x + BLANK_SPOT[0], y + BLANK_SPOT[1])  # focus in the page, on no control
    focused = 0
    units = {HOURS: seconds // 3600, MINUTES: seconds % 3600 // 60, SECONDS: seconds % 60}
    for control in (HOURS, MINUTES, SECONDS, SET_TIME, START):
        desktop.key(*["Tab"] * (control - focused))
        focused = control
        if units.get(control):
            desktop.key(*str(units[control]))  # a closed drop-down picks by type-ahead
        elif control == SET_TIME:
            desktop.key("Return")


class KeyPress:
    """Presses one key through the X test extension, directly: the time around the call is the
    time the X server took the press, without the start-up of a tool process."""

    def __init__(self, display: str, key: str):
        self._x11 = ctypes.CDLL("libX11.so.6")
        self._xtst = ctypes.CDLL("libXtst.so.6")
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x11.XStringToKeysym.restype = ctypes.c_ulong
        self._x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self._x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self._x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        self._display = self._x11.XOpenDisplay(display.encode())
        if not self._display:
            raise SystemExit(f"cannot open the display {display}")
        self._code = self._x11.XKeysymToKeycode(self._display,
                                                self._x11.XStringToKeysym(key.encode()))

    def press_and_release(self) -> tuple[float, float]:
        """Wall-clock times just before and just after the server took the press."""
        before = time.time()
        self._xtst.XTestFakeKeyEvent(self._display, self._code, 1, 0)
        self._x11.XSync(self._display, 0)
        after = time.time()
        self._xtst.XTestFakeKeyEvent(self._display, self._code, 0, 0)
        self._x11.XSync(self._display, 0)
        return before, after

    def close(self) -> None:
        self._x11.XCloseDisplay(self._display)


def percent(ticks: int, wall: float) -> float:
    return 100 * ticks / CLOCK_TICKS / wall


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--seconds", type=int, default=600)
    parser.add_argument("--shown", action="store_true",
                        help="leave the window shown, for comparison")
    options = parser.parse_args()
    seconds = options.seconds
    if not 3 <= seconds <= MAX_SECONDS:
        raise SystemExit(f"--seconds must be from 3 to {MAX_SECONDS}")

    with tempfile.TemporaryDirectory() as artifacts, \
            DesktopSession(Path(artifacts), name="countdown") as desktop:
        notifications = desktop.monitor_notifications()
        program = desktop.start_program(options.program)
        window = desktop.find_window("Vornika", pid=program.pid)
        desktop.wait_for_content(window, "page", min_colours=64)
        icon = menu_icon(desktop, program.pid)  # opening the menu also shows the window
        wait_until(lambda: desktop.is_viewable(window), 10, "the window shown")
        set_duration(desktop, window, seconds)

        start_key = KeyPress(desktop.env["DISPLAY"], "Return")
        before, after = start_key.press_and_release()
        start_key.close()
        pressed = (before + after) / 2

        if not options.shown:
            desktop.click(*icon.centre, button=3)
            wait_until(lambda: menus(desktop, program.pid), 5, "the tray menu")
            desktop.key(*["Down"] * (TRAY_MENU.index("hide") + 1), "Return")
            wait_until(lambda: not desktop.is_viewable(window), 5, "the window hidden")
        hidden = time.time() - pressed

        # CPU while the hidden window counts: from a second after hiding to a second before
        # the end, away from the work of hiding and of completing.
        first_sample = max(hidden + 1, 2)
        last_sample = seconds - 1
        if last_sample > first_sample:
            time.sleep(max(0.0, pressed + first_sample - time.time()))
            start_times, start_wall = process_times(program.pid), time.monotonic()
            time.sleep(max(0.0, pressed + last_sample - time.time()))
            end_times, end_wall = process_times(program.pid), time.monotonic()
            state_kept = desktop.is_viewable(window) == options.shown
        else:
            end_times = None

        notify = notifications.wait_for_calls(1, timeout=seconds + 60)[0]
        late_ms = (notify.time - pressed - seconds) * 1000

    print(f"countdown of {seconds} s, program {options.program}")
    if options.shown:
        print("window left shown")
    else:
        print(f"window hidden through the tray menu's \"Hide\" {hidden * 1000:.0f} ms after "
              "Start")
    print(f"ended {late_ms:.0f} ms late (negative: early); the Start key press is known to "
          f"+-{(after - before) * 500:.1f} ms")
    if end_times is None:
        print("CPU: the run is too short to sample")
        return
    wall = end_wall - start_wall
    by_name: dict[str, int] = {}
    for pid, (name, ticks) in end_times.items():
        by_name[name] = by_name.get(name, 0) + ticks - start_times.get(pid, (name, 0))[1]
    total = sum(by_name.values())
    print(f"CPU of the whole program while counting, over {wall:.1f} s: "
          f"{percent(total, wall):.2f} % of one core (target: under 2 %)")
    if not state_kept:
        print("  (the window was shown or hidden by something else meanwhile)")
    for name, ticks in sorted(by_name.items(), key=lambda item: -item[1]):
        print(f"  {name:16} {percent(ticks, wall):6.2f} %")


if __name__ == "__main__":
    main()

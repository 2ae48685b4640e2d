"""A throwaway desktop for end-to-end tests of the real program.

DesktopSession starts, in a fresh temporary home: Xvfb on a free display, the openbox window
manager, the trayer notification area (an XEmbed tray), a D-Bus session bus and the dunst
notification server. It offers what tests need to drive and observe the program: start it, find
its windows, read sizes, list its tray icons, click, take screenshots, record the notifications
sent on the bus, and wait for its exit.

    with DesktopSession(artifacts_dir) as desktop:
        program = desktop.start_program(path)
        window = desktop.find_window("Vornika", pid=program.pid)
        assert desktop.client_size(window) == (800, 600)

Session holds what every such desktop shares (the home, the bus, programs, notifications and the
colours of pictures); wayland_session.py builds a Wayland desktop on it.

Python 3 standard library only; the X tools come from x11-utils, xdotool, wmctrl and imagemagick,
the accessibility reader (accessible_tree.py) from python3-gi and gir1.2-atspi-2.0.
"""

from __future__ import annotations

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Iterable, Optional, TypeVar

T = TypeVar("T")

SCREEN = (1280, 1024)
TRAY_HEIGHT = 32


class SessionError(AssertionError):
    """The desktop or the program did not reach the state a test waited for."""


class WindowGone(SessionError):
    """A window that a query named was destroyed before or while it was asked about."""


# X errors that a tool reports when a window it names or walks over has been destroyed.
# xwininfo says "Can't get translated coordinates" of a window destroyed while it asks.
_VANISHED = re.compile(
    r"\bBad ?(Window|Drawable)\b|No such window|Can't get translated coordinates")
VANISHED_RETRIES = 8


def window_vanished(stderr: str) -> bool:
    return bool(_VANISHED.search(stderr))


def wait_until(check: Callable[[], Optional[T]], timeout: float, what: str,
               interval: float = 0.05) -> T:
    """Polls `check` until it gives something true (a non-empty list, a path, True); fails
    after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise SessionError(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


def kill_group(group: int, sig: int) -> None:
    """Signals every process of a group that this session started; gone groups are fine."""
    try:
        os.killpg(group, sig)
    except (ProcessLookupError, PermissionError):
        pass


@dataclass(frozen=True)
class TrayIcon:
    """An icon embedded in the tray: the embedded window and its place on the screen."""
    window: int
    x: int
    y: int
    width: int
    height: int

    @property
    def centre(self) -> tuple[int, int]:
        return (self.x + self.width // 2, self.y + self.height // 2)


class Program:
    """A started program: its standard output is collected line by line, its standard error
    goes to a file in the artifacts folder."""

    def __init__(self, process: subprocess.Popen, stderr_path: Path):
        self.process = process
        self.stderr_path = stderr_path
        self._lines: list[str] = []
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    @property
    def pid(self) -> int:
        return self.process.pid

    def _read(self) -> None:
        assert self.process.stdout is not None
        for line in self.process.stdout:
            with self._lock:
                self._lines.append(line.rstrip("\n"))

    def lines(self) -> list[str]:
        with self._lock:
            return list(self._lines)

    def wait_for_line(self, predicate: Callable[[str], bool], timeout: float = 10,
                      after: int = 0) -> str:
        """The first line of standard output, from index `after` on, that satisfies
        `predicate`."""
        def found() -> Optional[str]:
            return next((line for line in self.lines()[after:] if predicate(line)), None)
        return wait_until(found, timeout, "a matching line of the program's output")

    def stderr(self) -> str:
        return self.stderr_path.read_text(errors="replace") if self.stderr_path.exists() else ""

    def wait(self, timeout: float = 10) -> int:
        """The exit status; fails when the program is still running after `timeout`."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise SessionError(f"the program did not exit within {timeout} s") from None

    def running(self) -> bool:
        return self.process.poll() is None

    def stop(self) -> None:
        """Ends the program, if it still runs, and every helper process it left behind (the web
        view's processes): they all share the program's process group."""
        if self.running():
            self.process.kill()
            self.process.wait()
        kill_group(self.pid, signal.SIGKILL)
        self._reader.join(timeout=5)
        if self.process.stdout:
            self.process.stdout.close()


@dataclass(frozen=True)
class ColourRegion:
    """The pixels of one colour in a picture: how many, and the box that holds them all."""
    count: int
    x: int
    y: int
    width: int
    height: int

    @property
    def centre_x(self) -> float:
        return self.x + self.width / 2


@dataclass(frozen=True)
class NotifyCall:
    """One org.freedesktop.Notifications.Notify call seen on the bus. `time` is the bus
    monitor's wall-clock time stamp (comparable with time.time())."""
    time: float
    sender: str
    app_name: str
    replaces_id: int
    app_icon: str
    summary: str
    body: str
    actions: list[str]
    hints: dict[str, object]
    expire_timeout: int


class NotificationMonitor:
    """Records every Notify call on the session bus, through dbus-monitor.

    dbus-monitor prints strings unescaped, so a text may span lines; the call is parsed by the
    fixed order of Notify's arguments rather than line by line."""

    HEADER = re.compile(r"^(method call|method return|error|signal) time=(\d+\.\d+) "
                        r"sender=(\S+) [^\n]*?(?:member=(\w+))?$", re.M)
    NOTIFY = re.compile(
        r'\A   string "(?P<app>.*?)"\n   uint32 (?P<replaces>\d+)\n'
        r'   string "(?P<icon>.*?)"\n   string "(?P<summary>.*?)"\n   string "(?P<body>.*?)"\n'
        r'   array \[\n(?P<actions>.*?)   \]\n   array \[\n(?P<hints>.*?)   \]\n'
        r'   int32 (?P<expire>-?\d+)\n?\Z', re.S)
    HINT = re.compile(r'dict entry\(\n\s*string "(?P<key>[^"\n]*)"\n'
                      r'\s*variant\s+(?P<type>\w+) (?P<value>.*?)\n\s*\)', re.S)

    def __init__(self, process: subprocess.Popen):
        self._process = process
        self._text = ""
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        # dbus-monitor turns into a monitor by dropping its bus name; from then on it sees all.
        wait_until(lambda: "member=NameLost" in self._snapshot(), 10, "the bus monitor")

    def _read(self) -> None:
        assert self._process.stdout is not None
        try:
            for line in self._process.stdout:
                with self._lock:
                    self._text += line
        except (OSError, ValueError):
            pass  # the session closed the pipe while stopping

    def _snapshot(self) -> str:
        with self._lock:
            return self._text

    def calls(self) -> list[NotifyCall]:
        """The Notify calls so far, oldest first. A call whose output is still arriving is left
        out until it is complete."""
        text = self._snapshot()
        headers = list(self.HEADER.finditer(text))
        found = []
        for index, header in enumerate(headers):
            if header.group(1) != "method call" or header.group(4) != "Notify":
                continue
            end = headers[index + 1].start() if index + 1 < len(headers) else len(text)
            match = self.NOTIFY.match(text[header.end() + 1:end])
            if not match:
                continue
            found.append(NotifyCall(
                time=float(header.group(2)), sender=header.group(3),
                app_name=match["app"], replaces_id=int(match["replaces"]),
                app_icon=match["icon"], summary=match["summary"], body=match["body"],
                actions=re.findall(r'string "(.*?)"\n', match["actions"]),
                hints={hint["key"]: self._value(hint["type"], hint["value"])
                       for hint in self.HINT.finditer(match["hints"])},
                expire_timeout=int(match["expire"])))
        return found

    def wait_for_calls(self, count: int = 1, timeout: float = 20) -> list[NotifyCall]:
        """The calls once there are at least `count`."""
        def enough() -> Optional[list[NotifyCall]]:
            calls = self.calls()
            return calls if len(calls) >= count else None
        return wait_until(enough, timeout, f"{count} Notify call(s)", interval=0.02)

    @staticmethod
    def _value(kind: str, text: str) -> object:
        text = text.strip()
        if kind == "string" or kind == "object_path":
            return text[1:-1] if text.startswith('"') and text.endswith('"') else text
        if kind == "boolean":
            return text == "true"
        if kind in ("byte", "int16", "uint16", "int32", "uint32", "int64", "uint64"):
            return int(text)
        if kind == "double":
            return float(text)
        return text  # arrays and structures (image data) are kept as dbus-monitor wrote them


class Session:
    """What every throwaway desktop has: a fresh temporary home, services in process groups of
    their own, a D-Bus session bus, the programs under test and their notifications. Subclasses
    start the display, and say how windows are found and pictures taken."""

    def __init__(self, artifacts: Path, name: str = "session", accessibility: bool = False):
        """With `accessibility`, programs publish their accessibility trees on the AT-SPI bus,
        which the session bus starts on first use, and accessible_tree() reads them."""
        self.artifacts = Path(artifacts)
        self.name = name
        self.accessibility = accessibility
        self.env: dict[str, str] = {}
        self._home: Optional[Path] = None
        self._services: list[subprocess.Popen] = []
        self._programs: list[Program] = []
        self._logs: list = []

    # -- start and stop -------------------------------------------------------------------

    def __enter__(self) -> "Session":
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc) -> None:
        self.stop()

    def start(self) -> None:
        raise NotImplementedError

    def _make_home(self) -> None:
        """The temporary home and the environment every service and program gets."""
        self.artifacts.mkdir(parents=True, exist_ok=True)
        self._home = Path(tempfile.mkdtemp(prefix="vornika-e2e-"))
        runtime = self._home / "runtime"
        runtime.mkdir(mode=0o700)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self._home),
            "XDG_CONFIG_HOME": str(self._home / "config"),
            "XDG_DATA_HOME": str(self._home / "data"),
            "XDG_CACHE_HOME": str(self._home / "cache"),
            "XDG_STATE_HOME": str(self._home / "state"),
            "XDG_RUNTIME_DIR": str(runtime),
            "LANG": "C.UTF-8",
            # The toolkits keep memory until exit by design; leak reports would only be noise.
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=0"),
            "UBSAN_OPTIONS": os.environ.get("UBSAN_OPTIONS", "print_stacktrace=1"),
        }
        if not self.accessibility:
            env["NO_AT_BRIDGE"] = "1"
        self.env = env

    @property
    def home(self) -> Path:
        assert self._home is not None, "the session has not started"
        return self._home

    def stop(self) -> None:
        for program in self._programs:
            program.stop()
        for process in reversed(self._services):
            # The group holds what a service started in turn, such as the accessibility bus
            # that the session bus starts on demand.
            kill_group(process.pid, signal.SIGTERM)
            try:
                process.wait(timeout=3)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            kill_group(process.pid, signal.SIGKILL)
            if process.stdout:
                process.stdout.close()
        self._services.clear()
        for log in self._logs:
            log.close()
        self._logs.clear()
        if self._home:
            shutil.rmtree(self._home, ignore_errors=True)
            self._home = None

    def _log(self, label: str):
        log = open(self.artifacts / f"{self.name}-{label}.log", "w")
        self._logs.append(log)
        return log

    def _spawn(self, command: list[str], label: str, **kwargs) -> subprocess.Popen:
        kwargs.setdefault("stdout", self._log(label))
        kwargs.setdefault("stderr", subprocess.STDOUT)
        kwargs.setdefault("env", self.env)
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, start_new_session=True,
                                   **kwargs)
        self._services.append(process)
        return process

    def _start_bus(self, config: Optional[Path] = None) -> None:
        """A session bus; with `config`, one that reads that configuration file instead of the
        system's session configuration."""
        kind = [f"--config-file={config}"] if config else ["--session"]
        bus = self._spawn(["dbus-daemon", *kind, "--nofork", "--print-address=1"], "dbus",
                          stdout=subprocess.PIPE, text=True)
        assert bus.stdout is not None
        address = bus.stdout.readline().strip()
        if not address:
            raise SessionError("the D-Bus session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_system_bus(self) -> str:
        """A bus of this desktop's own in the place of the system bus, open to every peer; gives
        its address, for DBUS_SYSTEM_BUS_ADDRESS."""
        socket = self.home / "system_bus_socket"
        config = self.home / "system-bus.conf"
        config.write_text(f"""<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_requested_reply="true"/>
  </policy>
</busconfig>
""")
        bus = self._spawn(["dbus-daemon", f"--config-file={config}", "--nofork",
                           "--print-address=1"], "system-bus", stdout=subprocess.PIPE, text=True)
        assert bus.stdout is not None
        address = bus.stdout.readline().strip()
        if not address:
            raise SessionError("the stand-in system bus did not start")
        return address

    def _notification_server_ready(self) -> bool:
        result = self.x(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                         "string:org.freedesktop.Notifications"], check=False)
        return "boolean true" in result

    # -- programs and tools --------------------------------------------------------------

    def x(self, command: list[str], check: bool = True) -> str:
        """Runs a display or D-Bus tool against this desktop and gives its standard output.

        A tool that walks several windows (wmctrl -l, xwininfo -tree, xdotool search) dies with
        an X error when one of them is destroyed while it looks; that says nothing about what
        was asked, so the tool is run again on the windows there are now."""
        for attempt in range(VANISHED_RETRIES):
            result = self._run(command)
            if not window_vanished(result.stderr):
                break
            # A program starting up (Wine's especially) makes and drops windows in bursts.
            time.sleep(0.1 * (attempt + 1))
        if check and result.returncode != 0:
            raise SessionError(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result.stdout

    def _run(self, command: list[str]) -> subprocess.CompletedProcess:
        return subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=20)

    def start_program(self, path: str | Path, args: Iterable[str] = (),
                      env: Optional[dict[str, str]] = None) -> Program:
        label = Path(path).name
        stderr_path = self.artifacts / f"{self.name}-{label}-{len(self._programs)}.stderr"
        with open(stderr_path, "w") as stderr:
            process = subprocess.Popen([str(path), *args], env={**self.env, **(env or {})},
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                       stderr=stderr, text=True, start_new_session=True)
        program = Program(process, stderr_path)
        self._programs.append(program)
        return program

    def monitor_notifications(self) -> NotificationMonitor:
        """Starts recording the Notify calls on this desktop's bus; ready when it returns."""
        process = self._spawn(["dbus-monitor", "--session",
                               "type='method_call',interface='org.freedesktop.Notifications',"
                               "member='Notify'"],
                              "dbus-monitor", stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, encoding="utf-8", errors="replace")
        return NotificationMonitor(process)

    def accessible_tree(self, pid: int) -> list[dict]:
        """The accessibility trees that the process publishes, as a screen reader reads them:
        one per application, nodes with role, name, states, text, attributes and children.
        The reader runs on this test's interpreter, which CMake picks to be the one with
        Debian's AT-SPI bindings (python3-gi, gir1.2-atspi-2.0)."""
        if not self.accessibility:
            raise SessionError("the session was started without accessibility")
        reader = Path(__file__).with_name("accessible_tree.py")
        return json.loads(self.x([sys.executable, str(reader), str(pid)]))

    def colour_count(self, picture: Path) -> int:
        """How many distinct colours a picture has: 1 for a blank area."""
        return int(self.x(["identify", "-format", "%k", str(picture)]).strip())

    def colour_region(self, picture: Path, colour: str) -> Optional[ColourRegion]:
        """Where the pixels of exactly `colour` ("#RRGGBB", not black) lie in a picture: their
        number and bounding box; None when there are none."""
        if colour.lstrip("#").strip("0") == "":
            raise ValueError("black cannot be told from the mask's background")
        # A mask: the colour white, everything else black, framed in black so that trimming
        # always takes black as the background; then the mask's trimmed box and its mean.
        output = self.x(["convert", str(picture), "-alpha", "off",
                         "-fill", "black", "+opaque", colour, "-fill", "white", "-opaque", colour,
                         "-bordercolor", "black", "-border", "1",
                         "-format", "%[fx:round(mean*w*h)] %@", "info:"]).split()
        count = int(output[0])
        if count == 0:
            return None
        width, height, x, y = (int(n) for n in re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)",
                                                        output[1]).groups())
        return ColourRegion(count, x - 1, y - 1, width, height)


class DesktopSession(Session):
    """An X11 desktop: Xvfb, the openbox window manager, the trayer notification area (an XEmbed
    tray) and dunst."""

    def start(self) -> None:
        self._make_home()
        self._start_display()
        self._start_bus()
        self._spawn(["openbox", "--sm-disable"], "openbox")
        wait_until(self._window_manager_ready, 10, "the window manager")
        self._spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                     "--height", str(TRAY_HEIGHT), "--SetDockType", "true",
                     "--SetPartialStrut", "true", "--expand", "true", "--transparent", "false"],
                    "trayer")
        wait_until(self.tray_window, 10, "the tray")
        self._spawn(["dunst"], "dunst")
        wait_until(self._notification_server_ready, 10, "the notification server")

    def _start_display(self) -> None:
        # Xvfb picks a free display itself and writes its number to the pipe.
        read_end, write_end = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset"],
                    "xvfb", pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise SessionError("Xvfb did not start")
        self.env["DISPLAY"] = f":{number}"

    def _window_manager_ready(self) -> bool:
        result = self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in result

    # -- windows ---------------------------------------------------------------------------

    def windows(self, title: str, pid: Optional[int] = None, visible_only: bool = True) -> list[int]:
        """Top-level windows, as the window manager lists them, whose title is exactly
        `title`. Tray icons and other unmanaged windows are never among them."""
        found = []
        # A window that closes between the listing and the question about it is simply gone.
        for line in self.x(["wmctrl", "-l", "-p"]).splitlines():
            parts = line.split(None, 4)
            if len(parts) < 5 or parts[4] != title:
                continue
            window = int(parts[0], 16)
            if pid is not None and int(parts[2]) != pid:
                continue
            if visible_only and not self.is_viewable(window):
                continue
            found.append(window)
        return found

    def find_window(self, title: str, pid: Optional[int] = None, timeout: float = 20) -> int:
        found = wait_until(lambda: self.windows(title, pid), timeout, f"a window titled {title!r}")
        return found[0]

    def window_info(self, window: int) -> dict[str, str]:
        """What xwininfo tells of one window; WindowGone when it no longer exists."""
        command = ["xwininfo", "-id", str(window)]
        result = self._run(command)
        if window_vanished(result.stderr):
            raise WindowGone(f"window {window:#x} no longer exists")
        if result.returncode != 0:
            raise SessionError(f"{' '.join(command)} failed: {result.stderr.strip()}")
        info = {}
        for line in result.stdout.splitlines():
            key, sep, value = line.strip().partition(":")
            if sep:
                info[key.strip()] = value.strip()
        return info

    def client_size(self, window: int) -> tuple[int, int]:
        """The size of the window's client area, without the window manager's frame."""
        info = self.window_info(window)
        return int(info["Width"]), int(info["Height"])

    def client_geometry(self, window: int) -> tuple[int, int, int, int]:
        """x, y, width, height of the client area on the screen."""
        info = self.window_info(window)
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]))

    def is_viewable(self, window: int) -> bool:
        """Whether the window is mapped and shown; a window that is gone is not."""
        try:
            return self.window_info(window).get("Map State") == "IsViewable"
        except WindowGone:
            return False

    def active_window(self) -> Optional[int]:
        output = self.x(["xdotool", "getactivewindow"], check=False).strip()
        return int(output) if output else None

    def close_window(self, window: int) -> None:
        """Asks the window manager to close the window, as its close button does."""
        self.x(["wmctrl", "-i", "-c", hex(window)])

    def maximise_window(self, window: int) -> None:
        self.x(["wmctrl", "-i", "-r", hex(window), "-b", "add,maximized_vert,maximized_horz"])

    # -- the tray --------------------------------------------------------------------------

    def tray_window(self) -> Optional[int]:
        """trayer's panel, the window in which icons are embedded."""
        tree = self.x(["xwininfo", "-root", "-tree"])
        match = re.search(r"^\s*(0x[0-9a-f]+) \"panel\": \(\"panel\" \"trayer\"\)", tree, re.M)
        return int(match.group(1), 16) if match else None

    def tray_icons(self, pid: Optional[int] = None) -> list[TrayIcon]:
        """The icons embedded in the tray, left to right; with `pid`, only that process's."""
        panel = self.tray_window()
        if panel is None:
            return []
        icons = []
        # trayer wraps each embedded window in a socket window of its own: panel > socket > icon.
        lines = self.x(["xwininfo", "-tree", "-id", str(panel)]).splitlines()
        entry = re.compile(r"^(\s*)(0x[0-9a-f]+) .*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+"
                           r"\+(-?\d+)\+(-?\d+)\s*$")
        parsed = [m for m in (entry.match(line) for line in lines) if m]
        if not parsed:
            return []
        socket_indent = min(len(m.group(1)) for m in parsed)
        for index, socket in enumerate(parsed):
            if len(socket.group(1)) != socket_indent:
                continue
            child = parsed[index + 1] if index + 1 < len(parsed) else None
            if child is None or len(child.group(1)) <= socket_indent:
                continue  # an empty socket: trayer's placeholder
            icon_window = int(child.group(2), 16)
            if pid is not None and self.window_pid(icon_window) != pid:
                continue
            icons.append(TrayIcon(icon_window, int(socket.group(5)), int(socket.group(6)),
                                  int(socket.group(3)), int(socket.group(4))))
        return sorted(icons, key=lambda icon: icon.x)

    def wait_for_tray_icons(self, count: int, pid: Optional[int] = None, timeout: float = 20,
                            at_least: bool = False) -> list[TrayIcon]:
        """The tray icons once there are `count` of them (or more, with `at_least`) and they
        stay where they are: the tray grows and moves its icons as each one is embedded, and a
        click at a place read before that misses."""
        seen: list[list[TrayIcon]] = []

        def enough() -> Optional[list[TrayIcon]]:
            seen.append(self.tray_icons(pid))
            icons = seen[-1]
            counted = len(icons) == count or (at_least and len(icons) > count)
            return icons if counted and len(seen) > 1 and seen[-2] == icons else None
        return wait_until(enough, timeout, f"{count} tray icon(s)", interval=0.2)

    def popup_menus(self, pid: int) -> list[str]:
        """The process's pop-up menus on the screen; one that closes while listed is not."""
        found = self.x(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), ""],
                       check=False).split()
        return [window for window in found
                if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in self.x(
                    ["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], check=False)]

    def window_pid(self, window: int) -> Optional[int]:
        output = self.x(["xprop", "-id", str(window), "_NET_WM_PID"], check=False)
        match = re.search(r"= (\d+)", output)
        return int(match.group(1)) if match else None

    # -- pointer and keyboard --------------------------------------------------------------

    def move_pointer(self, x: int, y: int) -> None:
        self.x(["xdotool", "mousemove", str(x), str(y)])

    def click(self, x: int, y: int, button: int = 1) -> None:
        self.x(["xdotool", "mousemove", str(x), str(y), "click", str(button)])

    def press(self, x: int, y: int, button: int = 1) -> None:
        self.x(["xdotool", "mousemove", str(x), str(y), "mousedown", str(button)])

    def click_held(self, x: int, y: int, button: int = 1, seconds: float = 0.1) -> None:
        """A press held for `seconds` and released, timed by one xdotool run: however busy
        the machine, the hold stays short (a menu that a press opens closes again when the
        press is held long and released beside it)."""
        self.x(["xdotool", "mousemove", str(x), str(y), "mousedown", str(button),
                "sleep", str(seconds), "mouseup", str(button)])

    def release(self, button: int = 1) -> None:
        self.x(["xdotool", "mouseup", str(button)])

    def key(self, *keys: str) -> None:
        self.x(["xdotool", "key", *keys])

    # -- pictures --------------------------------------------------------------------------

    def screenshot(self, name: str, window: Optional[int] = None) -> Path:
        """A PNG of the whole screen, or of one window's client area, in the artifacts folder."""
        path = self.artifacts / f"{name}.png"
        command = ["import", "-window", "root"]
        if window is not None:
            x, y, width, height = self.client_geometry(window)
            command += ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
        self.x(command + [str(path)])
        return path

    def wait_for_content(self, window: int, name: str, min_colours: int,
                         timeout: float = 20) -> Path:
        """Screenshots of the window's client area, taken until one shows at least
        `min_colours` colours, that is until the document has painted."""
        def painted() -> Optional[Path]:
            picture = self.screenshot(name, window)
            return picture if self.colour_count(picture) >= min_colours else None
        return wait_until(painted, timeout, f"window {window:#x} to paint", interval=0.25)



@dataclass(frozen=True)
class TestOptions:
    program: Path
    artifacts: Path


def test_main(argv: list[str]) -> TestOptions:
    """Reads `--program PATH --artifacts DIR` from the command line that ctest gives a test
    script, and leaves the rest to unittest in sys.argv."""
    import argparse
    import sys
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--artifacts", required=True, type=Path)
    options, rest = parser.parse_known_args(argv[1:])
    sys.argv = [argv[0], *rest]
    return TestOptions(options.program, options.artifacts)


def sanitizer_reports(stderr: str) -> list[str]:
    """Lines in which AddressSanitizer or UBSan report a fault."""
    return [line for line in stderr.splitlines()
            if "ERROR: AddressSanitizer" in line or "runtime error:" in line]

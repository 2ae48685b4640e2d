"""A throwaway Wayland desktop for end-to-end tests of the real program.

WaylandSession starts, in a fresh temporary home: the sway compositor on its headless backend, a
private D-Bus session bus whose only activatable service is the mako notification server, mako
itself, and waybar with nothing but its tray (the StatusNotifierItem host). A virtual pointer
and keyboard (virtual_input.py) click and type, grim takes pictures, and `swaymsg -t get_tree` tells
where the windows are. Programs get WAYLAND_DISPLAY and no DISPLAY, so the toolkit takes its
Wayland backend.

    with WaylandSession(artifacts_dir) as desktop:
        program = desktop.start_program(path)
        window = desktop.find_window("Vornika", pid=program.pid)
        assert desktop.client_size(window) == (800, 600)

Windows are sway's container ids. A hidden window has no surface, so it is not in the tree.
"""

from __future__ import annotations

import json
import subprocess
import time
from pathlib import Path
from typing import Any, Optional

from desktop_session import Session, SessionError, wait_until
from virtual_input import BUTTON_LEFT, BUTTON_MIDDLE, BUTTON_RIGHT, VirtualInput, connect

HERE = Path(__file__).resolve().parent
SCREEN = (1280, 1024)
PANEL_HEIGHT = 32
PANEL_BACKGROUND = (0x20, 0x20, 0x20)  # waybar.css
BUTTONS = {1: BUTTON_LEFT, 2: BUTTON_MIDDLE, 3: BUTTON_RIGHT}

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir={home}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# Debian has two notification servers that the bus could start; this bus knows only mako.
NOTIFICATION_SERVICE = """[D-BUS Service]
Name=org.freedesktop.Notifications
Exec=/usr/bin/mako
"""


class WaylandSession(Session):
    def __init__(self, artifacts: Path, name: str = "session"):
        super().__init__(artifacts, name)
        self.hand: Optional[VirtualInput] = None

    def start(self) -> None:
        self._make_home()
        self._start_compositor()
        self._start_bus(self._bus_config())
        self._spawn(["mako"], "mako")
        wait_until(self._notification_server_ready, 10, "the notification server")
        self._spawn(["waybar", "--config", str(HERE / "wayland" / "waybar.json"),
                     "--style", str(HERE / "wayland" / "waybar.css")], "waybar")
        wait_until(self._tray_host_ready, 10, "the panel's tray")

    def stop(self) -> None:
        if self.hand:
            self.hand.close()
            self.hand = None
        super().stop()

    def _start_compositor(self) -> None:
        runtime = Path(self.env["XDG_RUNTIME_DIR"])
        # sway will not run as root; in a user namespace it runs as an ordinary user, while the
        # files it makes still belong to whoever started the test.
        self._spawn(["unshare", "--user", "--map-user=1000", "--map-group=1000",
                     "sway", "--config", str(HERE / "wayland" / "sway.conf")], "sway",
                    env={**self.env, "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                         "WLR_LIBINPUT_NO_DEVICES": "1"})
        socket = runtime / "wayland-1"
        wait_until(lambda: socket.exists() and list(runtime.glob("sway-ipc.*.sock")), 20,
                   "the compositor")
        self.env["WAYLAND_DISPLAY"] = socket.name
        self.env["SWAYSOCK"] = str(next(runtime.glob("sway-ipc.*.sock")))
        # Without input devices no client gets pointer or key events; these are the test's hand.
        self.hand = connect(str(socket), SCREEN)

    def _bus_config(self) -> Path:
        services = self.home / "dbus-services"
        services.mkdir()
        (services / "org.freedesktop.Notifications.service").write_text(NOTIFICATION_SERVICE)
        config = self.home / "session-bus.conf"
        config.write_text(BUS_CONFIG.format(home=self.home, services=services))
        return config

    def _tray_host_ready(self) -> bool:
        output = self.x(["dbus-send", "--session", "--print-reply",
                         "--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                         "org.freedesktop.DBus.Properties.Get",
                         "string:org.kde.StatusNotifierWatcher",
                         "string:IsStatusNotifierHostRegistered"], check=False)
        return "boolean true" in output

    # -- windows ---------------------------------------------------------------------------

    def tree(self) -> dict[str, Any]:
        return json.loads(self.x(["swaymsg", "--raw", "--type", "get_tree"]))

    def views(self) -> list[dict[str, Any]]:
        """Every window on the desk, as the compositor's tree lists it."""
        found = []

        def walk(node: dict[str, Any]) -> None:
            if node.get("pid") is not None:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.tree())
        return found

    def view(self, window: int) -> Optional[dict[str, Any]]:
        return next((node for node in self.views() if node["id"] == window), None)

    def windows(self, title: str, pid: Optional[int] = None) -> list[int]:
        """The shown windows whose title is exactly `title`."""
        return [node["id"] for node in self.views()
                if node.get("name") == title and node.get("visible")
                and (pid is None or node["pid"] == pid)]

    def find_window(self, title: str, pid: Optional[int] = None, timeout: float = 20) -> int:
        found = wait_until(lambda: self.windows(title, pid), timeout, f"a window titled {title!r}")
        return found[0]

    def is_viewable(self, window: int) -> bool:
        node = self.view(window)
        return bool(node and node.get("visible"))

    def is_floating(self, window: int) -> bool:
        node = self.view(window)
        return bool(node and node.get("type") == "floating_con")

    def client_geometry(self, window: int) -> tuple[int, int, int, int]:
        """x, y, width, height of the window's surface on the screen (the desk draws no
        borders)."""
        node = self.view(window)
        if node is None:
            raise SessionError(f"window {window} is not on the screen")
        rect = node["rect"]
        return rect["x"], rect["y"], rect["width"], rect["height"]

    def client_size(self, window: int) -> tuple[int, int]:
        return self.client_geometry(window)[2:]

    def active_window(self) -> Optional[int]:
        return next((node["id"] for node in self.views() if node.get("focused")), None)

    def close_window(self, window: int) -> None:
        """Asks the window to close, as a close button or the compositor's key would."""
        self.x(["swaymsg", f"[con_id={window}]", "kill"])

    def swaymsg(self, *command: str) -> None:
        self.x(["swaymsg", *command])

    # -- pointer and keyboard --------------------------------------------------------------

    def click(self, x: int, y: int, button: int = 1) -> None:
        assert self.hand is not None
        self.hand.click(x, y, BUTTONS[button])
        # The web view takes keys through the toolkit's input method, which may hand a key on
        # before the page has acted on a click made just before it.
        time.sleep(0.2)

    def move_pointer(self, x: int, y: int) -> None:
        assert self.hand is not None
        self.hand.move(x, y)

    def key(self, *keys: str) -> None:
        """Presses and releases keys, by their names (Tab, Return, Escape, 3), in order, in the
        focused surface."""
        assert self.hand is not None
        for key in keys:
            self.hand.key(key)
            # A typist's pause: the page acts on a key before the next arrives.
            time.sleep(0.02)

    # -- pictures --------------------------------------------------------------------------

    def screenshot(self, name: str, window: Optional[int] = None,
                   box: Optional[tuple[int, int, int, int]] = None) -> Path:
        """A PNG of the whole screen, of one window, or of a box (x, y, width, height), in the
        artifacts folder."""
        path = self.artifacts / f"{name}.png"
        if window is not None:
            box = self.client_geometry(window)
        command = ["grim"]
        if box is not None:
            command += ["-g", f"{box[0]},{box[1]} {box[2]}x{box[3]}"]
        self.x(command + [str(path)])
        return path

    def pixels(self, picture: Path) -> tuple[int, int, bytes]:
        """Width, height and the RGB bytes of a picture, row by row."""
        size = self.x(["identify", "-format", "%w %h", str(picture)]).split()
        data = subprocess.run(["convert", str(picture), "-alpha", "off", "-depth", "8", "rgb:-"],
                              capture_output=True, check=True, timeout=20).stdout
        return int(size[0]), int(size[1]), data

    def wait_for_content(self, window: int, name: str, min_colours: int,
                         timeout: float = 20) -> Path:
        """Pictures of the window, taken until one shows at least `min_colours` colours."""
        def painted() -> Optional[Path]:
            picture = self.screenshot(name, window)
            return picture if self.colour_count(picture) >= min_colours else None
        return wait_until(painted, timeout, f"window {window} to paint", interval=0.25)

    # -- the panel -------------------------------------------------------------------------

    def panel_icons(self, name: str = "panel") -> list[tuple[int, int, int, int]]:
        """The boxes (x, y, width, height) of what the panel shows besides its background, left
        to right: the tray's icons, as drawn."""
        # The compositor draws the pointer into its pictures; it goes to a corner far from the
        # panel.
        self.move_pointer(0, SCREEN[1] - 1)
        picture = self.screenshot(name, box=(0, 0, SCREEN[0], PANEL_HEIGHT))
        width, height, data = self.pixels(picture)

        def drawn(offset: int) -> bool:
            return sum(abs(data[offset + i] - PANEL_BACKGROUND[i]) for i in range(3)) > 48

        columns: dict[int, list[int]] = {}
        for y in range(height):
            for x in range(width):
                if drawn((y * width + x) * 3):
                    columns.setdefault(x, []).append(y)
        boxes = []
        for x in sorted(columns):
            if boxes and x - (boxes[-1][0] + boxes[-1][2]) <= 1:
                left, top, w, h = boxes[-1]
                bottom = max(top + h, max(columns[x]) + 1)
                top = min(top, min(columns[x]))
                boxes[-1] = (left, top, x - left + 1, bottom - top)
            else:
                boxes.append((x, min(columns[x]), 1, max(columns[x]) - min(columns[x]) + 1))
        return boxes

    def wait_for_panel_icons(self, count: int, timeout: float = 20) -> list[tuple[int, int, int, int]]:
        def enough() -> Optional[list[tuple[int, int, int, int]]]:
            icons = self.panel_icons()
            return icons if len(icons) == count else None
        return wait_until(enough, timeout, f"{count} icon(s) in the panel", interval=0.25)

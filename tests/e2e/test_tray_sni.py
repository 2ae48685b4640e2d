"""The program's tray icons as StatusNotifierItems, seen from the session bus: the test plays
the panel's StatusNotifierWatcher on the throwaway desktop's bus, so the program (on X11 here)
takes the StatusNotifierItem path instead of the XEmbed tray. It reads the items' properties
and pictures, walks the menu, calls what a panel calls, and watches what the window does."""

import os
import re
import subprocess
import sys
import threading
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean

import gi  # noqa: E402

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from desktop_session import (DesktopSession, sanitizer_reports, test_main,  # noqa: E402
                             wait_until)

OPTIONS = None
TITLE = "Vornika"
ITEM = "org.kde.StatusNotifierItem"
WATCHER = "org.kde.StatusNotifierWatcher"
ITEM_PATH = "/StatusNotifierItem"
TRAY_IMAGE = Path(__file__).resolve().parents[2] / "icons" / "icon.png"
CLICK_SIZE = (600, 400)
OTHER_SIZE = (720, 480)
WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
</interface></node>"""


class Watcher:
    """org.kde.StatusNotifierWatcher on a bus, served from a thread of its own; it records the
    items that register. `own` and `disown` take the name and give it up, as a panel that
    starts and stops does."""

    def __init__(self, address: str):
        self.registrations: list[tuple[str, str]] = []  # (sender, service)
        self._lock = threading.Lock()
        self._context = GLib.MainContext()
        self._loop = GLib.MainLoop(self._context)
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        ready = threading.Event()

        def serve():
            self._context.push_thread_default()
            interface = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
            self._object = self.bus.register_object(
                "/StatusNotifierWatcher", interface, self._call, self._property, None)
            ready.set()
            self._loop.run()
            self._context.pop_thread_default()

        self._thread = threading.Thread(target=serve, daemon=True)
        self._thread.start()
        ready.wait(10)

    def _call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            with self._lock:
                self.registrations.append((sender, parameters.unpack()[0]))
        invocation.return_value(None)

    def _property(self, connection, sender, path, interface, name):
        with self._lock:
            items = [service for _, service in self.registrations]
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}[name]

    def seen(self) -> list[tuple[str, str]]:
        with self._lock:
            return list(self.registrations)

    def bus_call(self, method: str, arguments: tuple, signature: str):
        return self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", method,
                                  GLib.Variant(signature, arguments), None,
                                  Gio.DBusCallFlags.NONE, 5000, None).unpack()

    def own(self) -> None:
        self.assert_reply(self.bus_call("RequestName", (WATCHER, 4), "(su)"), 1)

    def disown(self) -> None:
        self.assert_reply(self.bus_call("ReleaseName", (WATCHER,), "(s)"), 1)

    @staticmethod
    def assert_reply(reply, expected) -> None:
        if reply[0] != expected:
            raise AssertionError(f"the bus answered {reply[0]}, not {expected}")

    def has_owner(self, name: str) -> bool:
        return self.bus_call("NameHasOwner", (name,), "(s)")[0]

    def call(self, service: str, path: str, interface: str, method: str, arguments=None,
             signature: str = "()"):
        parameters = GLib.Variant(signature, arguments) if arguments is not None else None
        reply = self.bus.call_sync(service, path, interface, method, parameters, None,
                                   Gio.DBusCallFlags.NO_AUTO_START, 5000, None)
        return reply.unpack() if reply is not None else None

    def properties(self, service: str) -> dict:
        return self.call(service, ITEM_PATH, "org.freedesktop.DBus.Properties", "GetAll",
                         (ITEM,), "(s)")[0]

    def stop(self) -> None:
        self._loop.quit()
        self._thread.join(timeout=5)
        self.bus.close_sync(None)


class BusMonitor:
    """A record of the bus's own NameOwnerChanged signals and of every ReleaseName call, in the
    order the bus passed them on (org.freedesktop.DBus.Monitoring)."""

    RULES = ["type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged'",
             "type='method_call',interface='org.freedesktop.DBus',member='ReleaseName'"]

    def __init__(self, address: str):
        self._events: list[tuple] = []
        self._lock = threading.Lock()
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self._own_name = self.bus.get_unique_name()
        self.bus.add_filter(self._filter)
        self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
                           GLib.Variant("(asu)", (self.RULES, 0)), None, Gio.DBusCallFlags.NONE,
                           5000, None)

    def _filter(self, connection, message, incoming):
        if not incoming:
            return message
        kind = message.get_message_type()
        # Only the bus's answer to BecomeMonitor is for this connection; a monitor that answered
        # a copied call itself would be thrown off the bus.
        if kind == Gio.DBusMessageType.METHOD_RETURN \
                and message.get_destination() == self._own_name:
            return message
        if kind == Gio.DBusMessageType.SIGNAL and message.get_member() == "NameOwnerChanged":
            with self._lock:
                self._events.append(("owner", *message.get_body().unpack()))
        elif kind == Gio.DBusMessageType.METHOD_CALL and message.get_member() == "ReleaseName":
            with self._lock:
                self._events.append(("release", message.get_sender(),
                                     message.get_body().unpack()[0]))
        return None

    def events(self) -> list[tuple]:
        with self._lock:
            return list(self._events)

    def stop(self) -> None:
        self.bus.close_sync(None)


class ActiveWindowRequests:
    """The requests to raise a window that reach the window manager, and the display server's
    time, through active_window_requests.cpp."""

    def __init__(self, desktop: DesktopSession):
        self._process = subprocess.Popen(
            [os.environ["VORNIKA_ACTIVE_WINDOW_REQUESTS"]], env=desktop.env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, start_new_session=True)
        self._lines: list[str] = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        wait_until(lambda: "READY" in self._snapshot(), 10, "the request listener")

    def _read(self) -> None:
        for line in self._process.stdout:
            with self._lock:
                self._lines.append(line.strip())

    def _snapshot(self) -> list[str]:
        with self._lock:
            return list(self._lines)

    def server_time(self) -> int:
        count = len(self._snapshot())
        self._process.stdin.write("now\n")
        self._process.stdin.flush()
        line = wait_until(lambda: next((line for line in self._snapshot()[count:]
                                        if line.startswith("NOW ")), None), 5, "the time")
        return int(line.split()[1])

    def requests(self, window: int) -> list[tuple[int, int]]:
        """(source, time stamp) of each request to raise `window`."""
        return [(int(source), int(stamp)) for _, target, source, stamp in
                (line.split() for line in self._snapshot() if line.startswith("REQUEST "))
                if int(target) == window]

    def stop(self) -> None:
        self._process.kill()
        self._process.wait()
        self._process.stdin.close()


def argb_of(png: Path) -> bytes:
    """The picture's pixels as ARGB32 in network byte order."""
    rgba = subprocess.run(["convert", str(png), "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout
    out = bytearray(len(rgba))
    out[0::4], out[1::4], out[2::4], out[3::4] = rgba[3::4], rgba[0::4], rgba[1::4], rgba[2::4]
    return bytes(out)


class SniTrayTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        self.watcher = Watcher(self.desktop.env["DBUS_SESSION_BUS_ADDRESS"])
        self.addCleanup(self.watcher.stop)
        self.watcher.own()
        self.program = self.desktop.start_program(OPTIONS.program)
        self.window = self.desktop.find_window(TITLE, pid=self.program.pid)

    def tearDown(self):
        self.assertEqual(sanitizer_reports(self.program.stderr()), [])

    def registered(self, count: int) -> list[str]:
        """The services registered so far, once there are `count`."""
        seen = wait_until(lambda: (lambda s: s if len(s) >= count else None)(
            self.watcher.seen()), 20, f"{count} registration(s)")
        return [service for _, service in seen]

    def items(self) -> tuple[str, str]:
        """The bus names of the program's icon (with a menu) and of the shell's."""
        services = self.registered(2)
        self.assertEqual(len(services), 2)
        with_menu = [s for s in services if "Menu" in self.watcher.properties(s)]
        self.assertEqual(len(with_menu), 1)
        return with_menu[0], next(s for s in services if s != with_menu[0])

    def wait_for_shown(self, size, focused=True):
        desktop = self.desktop
        wait_until(lambda: desktop.is_viewable(self.window)
                   and desktop.client_size(self.window) == size, 10, f"the window at {size}")
        if focused:
            wait_until(lambda: desktop.active_window() == self.window, 5, "the focus")

    def wait_for_hidden(self):
        wait_until(lambda: not self.desktop.is_viewable(self.window), 5, "the hidden window")

    def resize(self, size):
        self.desktop.x(["wmctrl", "-i", "-r", hex(self.window), "-e",
                        f"0,-1,-1,{size[0]},{size[1]}"])
        wait_until(lambda: self.desktop.client_size(self.window) == size, 5, f"size {size}")

    def test_items_properties_menu_and_clicks(self):
        desktop, watcher = self.desktop, self.watcher
        program_item, shell_item = self.items()
        for service in (program_item, shell_item):
            self.assertRegex(service, rf"^{ITEM}-{self.program.pid}-\d+$")
            self.assertTrue(watcher.has_owner(service))

        # The properties; the shell's icon has no menu at all.
        mine, shells = watcher.properties(program_item), watcher.properties(shell_item)
        for props in (mine, shells):
            self.assertEqual(props["Category"], "ApplicationStatus")
            self.assertEqual(props["Title"], "")  # panels show a title as a tooltip
            self.assertEqual(props["Status"], "Active")
            self.assertEqual(props["IconName"], "")
            self.assertEqual(props["ToolTip"], ("", [], "", ""))
            self.assertEqual(props["WindowId"], 0)
        self.assertEqual(mine["Id"], "com.vornika.app")
        self.assertNotEqual(shells["Id"], mine["Id"])
        self.assertTrue(mine["ItemIsMenu"])
        self.assertFalse(shells["ItemIsMenu"])
        self.assertNotIn("Menu", shells)

        # Pictures: the window icon at 16 x 16; the tray image at its size, byte for byte in
        # network order, and a panel-sized copy.
        self.assertEqual([(w, h, len(data)) for w, h, data in mine["IconPixmap"]],
                         [(16, 16, 16 * 16 * 4)])
        sizes = [(w, h) for w, h, _ in shells["IconPixmap"]]
        self.assertEqual(sizes, [(320, 320), (32, 32)])
        self.assertEqual(bytes(shells["IconPixmap"][0][2]), argb_of(TRAY_IMAGE))

        # No XEmbed icon besides.
        time.sleep(1)
        self.assertEqual(desktop.tray_icons(pid=self.program.pid), [])

        # The menu: three plain, enabled items in order.
        menu_path = mine["Menu"]
        _, (root, _, children) = watcher.call(program_item, menu_path, "com.canonical.dbusmenu",
                                              "GetLayout", (0, -1, []), "(iias)")
        self.assertEqual(root, 0)
        items = {props["label"]: item_id for item_id, props, _ in children}
        self.assertEqual([props["label"] for _, props, _ in children], ["Quit", "Hide", "Show"])
        for _, props, grandchildren in children:
            self.assertTrue(props.get("enabled", True))
            self.assertTrue(props.get("visible", True))
            self.assertEqual(props.get("type", "standard"), "standard")
            self.assertNotIn("toggle-type", props)
            self.assertEqual(grandchildren, [])

        def pick(label):
            watcher.call(program_item, menu_path, "com.canonical.dbusmenu", "Event",
                         (items[label], "clicked", GLib.Variant("i", 0), 0), "(isvu)")

        def item_call(service, method, arguments=(3, 4), signature="(ii)"):
            watcher.call(service, ITEM_PATH, ITEM, method, arguments, signature)

        pick("Hide")
        self.wait_for_hidden()
        pick("Show")
        self.wait_for_shown((800, 600), focused=False)

        def menu_event(name):
            watcher.call(program_item, menu_path, "com.canonical.dbusmenu", "Event",
                         (0, name, GLib.Variant("i", 0), 0), "(isvu)")

        # The menu opening is the right press: the window comes back at the click's size.
        self.resize(OTHER_SIZE)
        watcher.call(program_item, menu_path, "com.canonical.dbusmenu", "AboutToShow", (0,),
                     "(i)")
        self.wait_for_shown(CLICK_SIZE)
        menu_event("opened")
        menu_event("closed")
        # Each way a panel tells of a click, from a hidden window.
        for call in (lambda: menu_event("opened"), lambda: item_call(program_item, "Activate"),
                     lambda: item_call(program_item, "SecondaryActivate"),
                     lambda: item_call(program_item, "ContextMenu")):
            pick("Hide")
            self.wait_for_hidden()
            call()
            self.wait_for_shown(CLICK_SIZE)
        menu_event("closed")

        # The shell's icon does nothing, whatever a panel calls.
        pick("Hide")
        self.wait_for_hidden()
        for method in ("Activate", "SecondaryActivate", "ContextMenu"):
            item_call(shell_item, method)
        item_call(shell_item, "Scroll", (1, "vertical"), "(is)")
        item_call(program_item, "Scroll", (1, "vertical"), "(is)")
        time.sleep(1)
        self.assertFalse(desktop.is_viewable(self.window))
        self.assertTrue(self.program.running())

        # "Quit" while hidden: status 0, and the program itself takes both items off the bus
        # before its connections close (which would drop the names all the same).
        owners = {service: watcher.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus", "GetNameOwner", (service,),
                                        "(s)")[0]
                  for service in (program_item, shell_item)}
        monitor = BusMonitor(desktop.env["DBUS_SESSION_BUS_ADDRESS"])
        self.addCleanup(monitor.stop)
        pick("Quit")
        self.assertEqual(self.program.wait(timeout=15), 0)
        for service, owner in owners.items():
            gone = ("owner", owner, owner, "")
            wait_until(lambda: gone in monitor.events(), 5, f"{owner} to leave the bus")
            events = monitor.events()
            released = events.index(("release", owner, service))
            left = events.index(("owner", service, owner, ""))
            self.assertLess(released, left, service)
            self.assertLess(left, events.index(gone), service)
        self.assertEqual(self.program.stderr(), "")

    def test_a_click_raises_the_window_vouched_for_by_the_servers_time(self):
        # The click happened in the panel, not in the program: the program's own last input is
        # older. A window manager that prevents focus stealing (openbox here does not) compares
        # the request's time stamp with the focused window's last input and may refuse an old
        # one, so the stamp must be at least as recent as the click.
        desktop = self.desktop
        program_item, _ = self.items()
        desktop.start_program("xmessage", ["-geometry", "1000x800+100+100", "in front"])
        cover = desktop.find_window("xmessage")
        wait_until(lambda: desktop.active_window() == cover, 10, "the covering window's focus")
        requests = ActiveWindowRequests(desktop)
        self.addCleanup(requests.stop)

        clicked = requests.server_time()
        self.watcher.call(program_item, ITEM_PATH, ITEM, "Activate", (3, 4), "(ii)")
        self.wait_for_shown(CLICK_SIZE)
        wait_until(lambda: requests.requests(self.window), 5, "the request to raise")
        time.sleep(0.5)  # the press's request and the release's, sent one after the other
        now = requests.server_time()
        asked = requests.requests(self.window)
        for source, stamp in asked:
            self.assertEqual(source, 1, asked)  # a program asks, not a pager
            self.assertTrue(clicked <= stamp <= now, (clicked, asked, now))

    def test_a_restarted_panel_gets_the_items_again_and_a_killed_program_leaves_none(self):
        watcher = self.watcher
        first = sorted(self.registered(2))
        watcher.disown()
        time.sleep(0.5)
        self.assertEqual(len(watcher.seen()), 2)
        watcher.own()
        self.assertEqual(sorted(self.registered(4)[2:]), first)
        self.assertTrue(self.program.running())

        self.program.process.kill()
        self.program.process.wait()
        wait_until(lambda: not any(watcher.has_owner(s) for s in first), 5,
                   "the items to leave the bus")


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

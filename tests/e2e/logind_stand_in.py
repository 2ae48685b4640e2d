"""A stand-in for logind on a private system bus, for the end-to-end tests.

    logind_stand_in.py ADDRESS own|impostor

With "own" it takes the name org.freedesktop.login1 first; an impostor never owns it. Either then
reads words from its standard input, one a line, and sends logind's signal for each:
"sleep" is PrepareForSleep(true), "wake" PrepareForSleep(false). It prints "READY" once connected
(and owning the name), and "SENT <word>" once each signal has left it."""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.login1"
DO_NOT_QUEUE = 4
PRIMARY_OWNER = 1


def main() -> int:
    address, mode = sys.argv[1], sys.argv[2]
    bus = Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    if mode == "own":
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "RequestName",
                              GLib.Variant("(su)", (NAME, DO_NOT_QUEUE)),
                              GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None)
        if reply.unpack()[0] != PRIMARY_OWNER:
            print(f"could not own {NAME}", file=sys.stderr)
            return 1
    print("READY", flush=True)
    for line in sys.stdin:
        word = line.strip()
        if word not in ("sleep", "wake"):
            continue
        bus.emit_signal(None, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                        "PrepareForSleep", GLib.Variant("(b)", (word == "sleep",)))
        bus.flush_sync(None)
        print("SENT", word, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

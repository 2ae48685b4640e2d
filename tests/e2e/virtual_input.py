"""A pointer and a keyboard for a compositor that has no input device: a client of the
virtual-pointer (zwlr_virtual_pointer_v1) and virtual-keyboard (zwp_virtual_keyboard_v1)
protocols, spoken on the raw Wayland wire. It also asks for activation tokens
(xdg_activation_v1), as a panel does to hand one to the program whose icon was clicked.

    with VirtualInput(socket_path, screen=(1280, 1024)) as hand:
        hand.click(640, 16, BUTTON_LEFT)
        hand.key("Tab")

Every request is followed by a round trip, so that when a call returns the compositor has taken
the event and passed it on to the client under the pointer or with the focus. The keyboard is
made once, with one keymap of the keys tests press: a new keyboard for every key press (as a
typing tool started per key makes) sends the focused client a new keymap each time, and a page
may lose a key in the switch.
"""

from __future__ import annotations

import socket
import struct
import tempfile
import time
from typing import Optional

BUTTON_LEFT, BUTTON_RIGHT, BUTTON_MIDDLE = 0x110, 0x111, 0x112  # Linux input event codes

_DISPLAY = 1
# Requests by opcode.
_DISPLAY_SYNC, _DISPLAY_GET_REGISTRY = 0, 1
_REGISTRY_BIND = 0
_MANAGER_CREATE_VIRTUAL_POINTER = 0
_POINTER_MOTION_ABSOLUTE, _POINTER_BUTTON, _POINTER_FRAME, _POINTER_DESTROY = 1, 2, 4, 8
_KEYBOARD_MANAGER_CREATE_VIRTUAL_KEYBOARD = 0
_KEYBOARD_KEYMAP, _KEYBOARD_KEY, _KEYBOARD_DESTROY = 0, 1, 3
_KEYMAP_FORMAT_XKB_V1 = 1
_ACTIVATION_GET_TOKEN = 1
_TOKEN_COMMIT, _TOKEN_DESTROY = 3, 4

# The keys tests press, by their keysym names. Keycode n + 9 (evdev code n + 1) is KEYS[n].
KEYS = ["Tab", "Return", "Escape", "space", "Up", "Down", "Left", "Right",
        *"0123456789", *"abcdefghijklmnopqrstuvwxyz"]


def _keymap() -> bytes:
    codes = "".join(f"<K{n}> = {n + 9}; " for n in range(len(KEYS)))
    symbols = "".join(f"key <K{n}> {{ [ {name} ] }}; " for n, name in enumerate(KEYS))
    return (f'xkb_keymap {{ xkb_keycodes "keys" {{ minimum = 8; maximum = {len(KEYS) + 9}; '
            f'{codes}}}; xkb_types "keys" {{ include "complete" }}; '
            f'xkb_compatibility "keys" {{ include "complete" }}; '
            f'xkb_symbols "keys" {{ {symbols}}}; }};\n').encode() + b"\0"
# Events by opcode.
_DISPLAY_ERROR = 0
_REGISTRY_GLOBAL = 0
_CALLBACK_DONE = 0
_TOKEN_DONE = 0


class WaylandError(AssertionError):
    """The compositor refused a request or does not offer what the pointer needs."""


def _string(text: str) -> bytes:
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def _read_string(payload: bytes, offset: int) -> tuple[str, int]:
    (length,) = struct.unpack_from("=I", payload, offset)
    offset += 4
    text = payload[offset:offset + length - 1].decode(errors="replace")
    return text, offset + length + (-length % 4)


class VirtualInput:
    def __init__(self, socket_path: str, screen: tuple[int, int]):
        self.screen = screen
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.settimeout(10)
        self._socket.connect(socket_path)
        self._buffer = b""
        self._next_id = _DISPLAY + 1
        self._globals: dict[str, tuple[int, int]] = {}
        self._callbacks: set[int] = set()
        self._tokens: dict[int, Optional[str]] = {}
        self._activation: Optional[int] = None

        self._registry = self._new_id()
        self._send(_DISPLAY, _DISPLAY_GET_REGISTRY, struct.pack("=I", self._registry))
        self.roundtrip()
        seat = self._bind("wl_seat", 1)
        manager = self._bind("zwlr_virtual_pointer_manager_v1", 1)
        self._pointer = self._new_id()
        self._send(manager, _MANAGER_CREATE_VIRTUAL_POINTER, struct.pack("=II", seat, self._pointer))
        keyboards = self._bind("zwp_virtual_keyboard_manager_v1", 1)
        self._keyboard = self._new_id()
        self._send(keyboards, _KEYBOARD_MANAGER_CREATE_VIRTUAL_KEYBOARD,
                   struct.pack("=II", seat, self._keyboard))
        keymap = _keymap()
        with tempfile.TemporaryFile() as file:
            file.write(keymap)
            file.flush()
            self._send(self._keyboard, _KEYBOARD_KEYMAP,
                       struct.pack("=II", _KEYMAP_FORMAT_XKB_V1, len(keymap)), fds=[file.fileno()])
            self.roundtrip()

    def __enter__(self) -> "VirtualInput":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def close(self) -> None:
        if self._socket.fileno() >= 0:
            try:
                self._send(self._pointer, _POINTER_DESTROY, b"")
                self._send(self._keyboard, _KEYBOARD_DESTROY, b"")
            except OSError:
                pass
            self._socket.close()

    # -- what tests use -------------------------------------------------------------------

    def move(self, x: int, y: int) -> None:
        """Puts the pointer on a point of the screen, in layout pixels."""
        width, height = self.screen
        self._send(self._pointer, _POINTER_MOTION_ABSOLUTE,
                   struct.pack("=IIIII", self._time(), x, y, width, height))
        self._frame()

    def press(self, button: int = BUTTON_LEFT) -> None:
        self._button(button, 1)

    def release(self, button: int = BUTTON_LEFT) -> None:
        self._button(button, 0)

    def click(self, x: int, y: int, button: int = BUTTON_LEFT) -> None:
        self.move(x, y)
        self.press(button)
        self.release(button)

    def key(self, name: str) -> None:
        """Presses and releases a key of KEYS."""
        code = KEYS.index(name) + 1
        for state in (1, 0):
            self._send(self._keyboard, _KEYBOARD_KEY, struct.pack("=III", self._time(), code, state))
            self.roundtrip()

    def activation_token(self) -> str:
        """A fresh activation token. It names no seat, serial or surface: wlroots hands such a
        token out to any client, and whoever is given it may activate a window with it."""
        if self._activation is None:
            self._activation = self._bind("xdg_activation_v1", 1)
        token = self._new_id()
        self._tokens[token] = None
        self._send(self._activation, _ACTIVATION_GET_TOKEN, struct.pack("=I", token))
        self._send(token, _TOKEN_COMMIT, b"")
        while self._tokens[token] is None:
            self._dispatch(self._read_message())
        self._send(token, _TOKEN_DESTROY, b"")
        return self._tokens.pop(token)

    # -- the wire ---------------------------------------------------------------------------

    def _button(self, button: int, state: int) -> None:
        self._send(self._pointer, _POINTER_BUTTON, struct.pack("=III", self._time(), button, state))
        self._frame()

    def _frame(self) -> None:
        self._send(self._pointer, _POINTER_FRAME, b"")
        self.roundtrip()

    @staticmethod
    def _time() -> int:
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def _new_id(self) -> int:
        self._next_id += 1
        return self._next_id - 1

    def _bind(self, interface: str, version: int) -> int:
        if interface not in self._globals:
            raise WaylandError(f"the compositor offers no {interface}")
        name, offered = self._globals[interface]
        new = self._new_id()
        self._send(self._registry, _REGISTRY_BIND,
                   struct.pack("=I", name) + _string(interface)
                   + struct.pack("=II", min(version, offered), new))
        return new

    def _send(self, target: int, opcode: int, payload: bytes, fds: list[int] = ()) -> None:
        header = struct.pack("=II", target, ((8 + len(payload)) << 16) | opcode)
        if fds:
            socket.send_fds(self._socket, [header + payload], list(fds))
        else:
            self._socket.sendall(header + payload)

    def roundtrip(self) -> None:
        """Waits until the compositor has handled every request sent so far."""
        callback = self._new_id()
        self._callbacks.add(callback)
        self._send(_DISPLAY, _DISPLAY_SYNC, struct.pack("=I", callback))
        while callback in self._callbacks:
            self._dispatch(self._read_message())

    def _read_message(self) -> tuple[int, int, bytes]:
        while True:
            if len(self._buffer) >= 8:
                target, word = struct.unpack_from("=II", self._buffer)
                size = word >> 16
                if len(self._buffer) >= size:
                    payload = self._buffer[8:size]
                    self._buffer = self._buffer[size:]
                    return target, word & 0xFFFF, payload
            data = self._socket.recv(4096)
            if not data:
                raise WaylandError("the compositor closed the connection")
            self._buffer += data

    def _dispatch(self, message: tuple[int, int, bytes]) -> None:
        target, opcode, payload = message
        if target == _DISPLAY and opcode == _DISPLAY_ERROR:
            object_id, code = struct.unpack_from("=II", payload)
            text, _ = _read_string(payload, 8)
            raise WaylandError(f"protocol error {code} on object {object_id}: {text}")
        if target == self._registry and opcode == _REGISTRY_GLOBAL:
            (name,) = struct.unpack_from("=I", payload)
            interface, offset = _read_string(payload, 4)
            (version,) = struct.unpack_from("=I", payload, offset)
            self._globals.setdefault(interface, (name, version))
        elif target in self._callbacks and opcode == _CALLBACK_DONE:
            self._callbacks.discard(target)
        elif target in self._tokens and opcode == _TOKEN_DONE:
            self._tokens[target], _ = _read_string(payload, 0)
        # Everything else (the seat's capabilities and name, deleted ids) is of no interest.


def connect(socket_path: str, screen: tuple[int, int],
            timeout: float = 10) -> VirtualInput:
    """A virtual pointer and keyboard once the compositor accepts connections."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            return VirtualInput(socket_path, screen)
        except (ConnectionRefusedError, FileNotFoundError):
            if time.monotonic() >= deadline:
                raise
            time.sleep(0.05)

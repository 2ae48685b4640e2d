"""Writes the Start-menu shortcut (.lnk) that the Windows installer puts in place.

    make_shortcut.py --target PATH --working-dir PATH --app-id ID --output FILE.lnk

Windows raises the toasts of a desktop program that is not packaged only for an AppUserModelID
that a Start-menu shortcut carries, so the shortcut is written here, in the documented shell-link
format, with that identity in its property store: Wine's shell link accepts the property but never
saves it, so a shortcut made through the shell at install time would lack it.

The target, working folder and icon are paths with environment variables (%LOCALAPPDATA%...),
kept in the link's environment-variable blocks so that Windows expands them on whichever machine
and for whichever user the link is installed; the link stores no ID list or volume information of
the build machine. Python 3 standard library only.
"""

from __future__ import annotations

import argparse
import struct
import sys
import uuid
from pathlib import Path

LINK_CLSID = uuid.UUID("00021401-0000-0000-c000-000000000046")
# The System.AppUserModel property set; property 5 is System.AppUserModel.ID.
APP_USER_MODEL_FORMAT = uuid.UUID("9f4c2855-9f79-4b39-a8d0-e1d42de1d5f3")
APP_USER_MODEL_ID = 5

HAS_WORKING_DIR = 0x10
HAS_ICON_LOCATION = 0x40
IS_UNICODE = 0x80
FORCE_NO_LINK_INFO = 0x100
HAS_EXP_STRING = 0x200
HAS_EXP_ICON = 0x4000
PREFER_ENVIRONMENT_PATH = 0x2000000

SW_SHOWNORMAL = 1
VT_LPWSTR = 0x001F

ENVIRONMENT_BLOCK = 0xA0000001
ICON_ENVIRONMENT_BLOCK = 0xA0000007
PROPERTY_STORE_BLOCK = 0xA0000009
PROPERTY_STORAGE_VERSION = 0x53505331  # "1SPS"
MAX_PATH = 260


def _string_data(text: str) -> bytes:
    """A StringData field: a count of UTF-16 units, then the units, no terminator."""
    units = text.encode("utf-16-le")
    return struct.pack("<H", len(units) // 2) + units


def _environment_block(signature: int, path: str) -> bytes:
    """An EnvironmentVariableDataBlock or IconEnvironmentDataBlock: the path in both encodings,
    each null-terminated in a fixed MAX_PATH field."""
    ansi = path.encode("ascii") + b"\0"
    wide = path.encode("utf-16-le") + b"\0\0"
    if len(ansi) > MAX_PATH:
        raise ValueError(f"longer than {MAX_PATH - 1} characters: {path}")
    block = ansi.ljust(MAX_PATH, b"\0") + wide.ljust(2 * MAX_PATH, b"\0")
    return struct.pack("<II", 8 + len(block), signature) + block


def _lpwstr(text: str) -> bytes:
    """A typed VT_LPWSTR value: its type, the count of characters with the terminator, the
    characters, padded to four bytes."""
    chars = text.encode("utf-16-le") + b"\0\0"
    padded = chars + b"\0" * (-len(chars) % 4)
    return struct.pack("<HHI", VT_LPWSTR, 0, len(chars) // 2) + padded


def _property_store_block(format_id: uuid.UUID, prop_id: int, value: str) -> bytes:
    """A PropertyStoreDataBlock holding one serialized property storage with one string value."""
    typed = _lpwstr(value)
    entry = struct.pack("<IIB", 9 + len(typed), prop_id, 0) + typed
    values = entry + struct.pack("<I", 0)  # a value of size 0 ends the storage's values
    storage = (struct.pack("<II", 24 + len(values), PROPERTY_STORAGE_VERSION) +
               format_id.bytes_le + values)
    store = storage + struct.pack("<I", 0)  # a storage of size 0 ends the store
    return struct.pack("<II", 8 + len(store), PROPERTY_STORE_BLOCK) + store


def shell_link(target: str, working_dir: str, app_id: str) -> bytes:
    """The bytes of a .lnk to `target` (environment variables allowed) that starts in
    `working_dir`, takes its icon from the target and carries `app_id` as its AppUserModelID."""
    flags = (HAS_WORKING_DIR | HAS_ICON_LOCATION | IS_UNICODE | FORCE_NO_LINK_INFO |
             HAS_EXP_STRING | HAS_EXP_ICON | PREFER_ENVIRONMENT_PATH)
    header = struct.pack(
        "<I16sIIQQQIiIHHII",
        0x4C,              # header size
        LINK_CLSID.bytes_le,
        flags,
        0,                 # file attributes of the target: not known at build time
        0, 0, 0,           # creation, access and write times: none, so builds repeat exactly
        0,                 # target size
        0,                 # icon index: the program file's first icon group
        SW_SHOWNORMAL,
        0,                 # no hot key
        0, 0, 0)           # reserved
    strings = _string_data(working_dir) + _string_data(target)  # working dir, icon location
    extra = (_environment_block(ENVIRONMENT_BLOCK, target) +
             _environment_block(ICON_ENVIRONMENT_BLOCK, target) +
             _property_store_block(APP_USER_MODEL_FORMAT, APP_USER_MODEL_ID, app_id) +
             struct.pack("<I", 0))  # terminal block
    return header + strings + extra


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--target", required=True)
    parser.add_argument("--working-dir", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--output", required=True, type=Path)
    options = parser.parse_args(argv)
    options.output.write_bytes(shell_link(options.target, options.working_dir, options.app_id))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

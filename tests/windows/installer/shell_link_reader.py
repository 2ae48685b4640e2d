"""Reads a shell link (.lnk) the way a shell would: the header, the optional structures that its
flags announce, and the extra data blocks, among them the property store. Written from the
documented formats, apart from the installer's shortcut writer, so that a misreading of the format
on either side shows up as a difference.

    link = read_link(Path("Vornika.lnk").read_bytes())
    link.environment_target, link.working_dir, link.properties[(APP_USER_MODEL, 5)]
"""

from __future__ import annotations

import struct
import uuid
from dataclasses import dataclass, field

SHELL_LINK_CLSID = uuid.UUID("00021401-0000-0000-c000-000000000046")
APP_USER_MODEL = uuid.UUID("9f4c2855-9f79-4b39-a8d0-e1d42de1d5f3")
STRING_NAMED_FORMAT = uuid.UUID("d5cdd505-2e9c-101b-9397-08002b2cf9ae")

# LinkFlags that decide which structures follow the header, in file order.
HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
HAS_EXP_STRING = 0x200
PREFER_ENVIRONMENT_PATH = 0x2000000

VT_LPWSTR = 0x1F


class LinkFormatError(ValueError):
    """The bytes are not a shell link, or one of its structures does not add up."""


@dataclass
class ShellLink:
    flags: int
    icon_index: int
    show_command: int
    strings: dict[str, str] = field(default_factory=dict)
    environment_target: str | None = None
    icon_environment: str | None = None
    # (format ID, property ID) -> value, for the integer-named properties this reader decodes.
    properties: dict[tuple[uuid.UUID, int], object] = field(default_factory=dict)

    @property
    def working_dir(self) -> str | None:
        return self.strings.get("working_dir")

    @property
    def icon_location(self) -> str | None:
        return self.strings.get("icon_location")


class _Reader:
    def __init__(self, data: bytes):
        self.data = data
        self.at = 0

    def take(self, count: int) -> bytes:
        if count < 0 or self.at + count > len(self.data):
            raise LinkFormatError(f"{count} bytes wanted at {self.at}, {len(self.data)} in all")
        chunk = self.data[self.at:self.at + count]
        self.at += count
        return chunk

    def u16(self) -> int:
        return struct.unpack("<H", self.take(2))[0]

    def u32(self) -> int:
        return struct.unpack("<I", self.take(4))[0]


def _zero_terminated(raw: bytes, wide: bool) -> str:
    if wide:
        for i in range(0, len(raw) - 1, 2):
            if raw[i:i + 2] == b"\0\0":
                return raw[:i].decode("utf-16-le")
        raise LinkFormatError("unterminated UTF-16 string")
    end = raw.find(b"\0")
    if end < 0:
        raise LinkFormatError("unterminated string")
    return raw[:end].decode("latin-1")


def _typed_value(reader: _Reader) -> object:
    kind, padding = struct.unpack("<HH", reader.take(4))
    if padding != 0:
        raise LinkFormatError("typed value with non-zero padding")
    if kind != VT_LPWSTR:
        return ("unsupported type", kind)
    count = reader.u32()  # characters, terminator included
    if count == 0:
        raise LinkFormatError("VT_LPWSTR of length 0")
    chars = reader.take(2 * count)
    if chars[-2:] != b"\0\0":
        raise LinkFormatError("VT_LPWSTR without its terminator")
    return chars[:-2].decode("utf-16-le")


def _property_store(block: bytes) -> dict[tuple[uuid.UUID, int], object]:
    """Serialized property storages, one after another, ended by a storage size of 0."""
    found: dict[tuple[uuid.UUID, int], object] = {}
    reader = _Reader(block)
    while True:
        start = reader.at
        size = reader.u32()
        if size == 0:
            return found
        if reader.u32() != 0x53505331:
            raise LinkFormatError("property storage without its 1SPS version")
        format_id = uuid.UUID(bytes_le=reader.take(16))
        if format_id == STRING_NAMED_FORMAT:
            reader.at = start + size  # string-named properties are not needed here
            continue
        while True:
            value_start = reader.at
            value_size = reader.u32()
            if value_size == 0:
                break
            prop_id = reader.u32()
            reader.take(1)  # reserved
            found[(format_id, prop_id)] = _typed_value(reader)
            if reader.at > value_start + value_size:
                raise LinkFormatError("property value longer than its stated size")
            reader.at = value_start + value_size
        if reader.at != start + size:
            raise LinkFormatError("property storage size does not match its values")


def read_link(data: bytes) -> ShellLink:
    reader = _Reader(data)
    if reader.u32() != 0x4C:
        raise LinkFormatError("header size is not 0x4C")
    if uuid.UUID(bytes_le=reader.take(16)) != SHELL_LINK_CLSID:
        raise LinkFormatError("not a shell link CLSID")
    flags = reader.u32()
    reader.take(4 + 8 * 3 + 4)  # attributes, three times, size
    icon_index = struct.unpack("<i", reader.take(4))[0]
    show_command = reader.u32()
    reader.take(2 + 2 + 4 + 4)  # hot key, reserved
    link = ShellLink(flags=flags, icon_index=icon_index, show_command=show_command)

    if flags & HAS_ID_LIST:
        reader.take(reader.u16())
    if flags & HAS_LINK_INFO:
        size = reader.u32()
        reader.take(size - 4)
    wide = bool(flags & IS_UNICODE)
    for flag, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative_path"),
                       (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON_LOCATION, "icon_location")):
        if flags & flag:
            count = reader.u16()
            raw = reader.take(count * 2 if wide else count)
            link.strings[name] = raw.decode("utf-16-le" if wide else "latin-1")

    while True:
        size = reader.u32()
        if size < 4:
            break  # the terminal block
        signature = reader.u32()
        body = reader.take(size - 8)
        if signature in (0xA0000001, 0xA0000007):
            if size != 0x314:
                raise LinkFormatError(f"environment block of size {size:#x}")
            text = _zero_terminated(body[260:], wide=True) or _zero_terminated(body[:260], False)
            if signature == 0xA0000001:
                link.environment_target = text
            else:
                link.icon_environment = text
        elif signature == 0xA0000009:
            link.properties.update(_property_store(body))
    if reader.at != len(data):
        raise LinkFormatError(f"{len(data) - reader.at} bytes after the terminal block")
    return link

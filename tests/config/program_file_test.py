#!/usr/bin/env python3
"""The Windows program file as Windows reads it: its resources (version, icon group, manifest),
its subsystem and the DLLs it imports, read back from the built vornika.exe with a small PE reader.

Run: program_file_test.py --program build/windows/vornika.exe --icon icons/icon.ico
"""
import argparse
import struct
import sys
import unittest
import xml.etree.ElementTree as ET

OPTIONS = None

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
ICON_SIZES = [16, 24, 32, 48, 64, 72, 96, 128, 256]
# Windows' own DLLs, present on every Windows 10 and 11; anything else would have to ship beside
# the program (the WebView2 loader does, and is loaded at run time, not imported).
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll",
    "advapi32.dll", "comctl32.dll", "dwmapi.dll", "shlwapi.dll", "msvcrt.dll", "uxtheme.dll",
    "combase.dll", "api-ms-win-core-winrt-l1-1-0.dll", "api-ms-win-core-winrt-string-l1-1-0.dll",
    "ws2_32.dll", "bcrypt.dll", "version.dll", "shcore.dll", "userenv.dll", "runtimeobject.dll",
}


class PeFile:
    """Just enough of the PE format: sections, data directories, resources, imports."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        if self.magic != 0x20B:
            raise ValueError("not a PE32+ (64-bit) image")
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        count = struct.unpack_from("<I", data, optional + 108)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i) for i in range(count)]
        self.sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, at + 8)
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_pointer))

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"address {rva:#x} is in no section")

    def c_string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imports(self, directory):
        rva, size = self.directories[directory] if directory < len(self.directories) else (0, 0)
        names = []
        if not rva:
            return names
        at = self.offset(rva)
        # Import descriptors are 20 bytes with the name at 12; delay-load ones 32 with it at 4.
        step, name_at = (20, 12) if directory == 1 else (32, 4)
        while True:
            entry = self.data[at:at + step]
            if entry == b"\0" * step:
                return names
            names.append(self.c_string(struct.unpack_from("<I", entry, name_at)[0]))
            at += step

    def resources(self):
        """{(type, id): (language, bytes)} for numbered resources."""
        base_rva = self.directories[2][0]
        base = self.offset(base_rva)

        def entries(at):
            named, numbered = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
                yield name, target

        found = {}
        for kind, kind_target in entries(base):
            for ident, ident_target in entries(base + (kind_target & 0x7FFFFFFF)):
                for language, data_entry in entries(base + (ident_target & 0x7FFFFFFF)):
                    rva, size = struct.unpack_from("<II", self.data, base + data_entry)
                    at = self.offset(rva)
                    found[(kind, ident)] = (language, self.data[at:at + size])
        return found


def version_blocks(data, at=0):
    """A VS_VERSIONINFO tree as (key, value bytes, is_text, children)."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if is_text else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < end:
        block = version_blocks(data, child)
        children.append(block)
        child = (child + struct.unpack_from("<H", data, child)[0] + 3) & ~3
    return key, value, is_text, children


def png_header(image):
    """Width, height, bit depth and colour type of a PNG's IHDR."""
    if image[:8] != PNG_SIGNATURE or image[12:16] != b"IHDR":
        return None
    return struct.unpack_from(">IIBB", image, 16)


class IconFile(unittest.TestCase):
    def test_holds_nine_32_bit_images_from_16_to_256_in_order(self):
        with open(OPTIONS.icon, "rb") as f:
            data = f.read()
        reserved, kind, count = struct.unpack_from("<HHH", data, 0)
        self.assertEqual((reserved, kind), (0, 1), "not an icon file")
        sizes = []
        for i in range(count):
            width, height, _, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
            width, height = width or 256, height or 256
            image = data[offset:offset + size]
            self.assertEqual(len(image), size, f"image {i} runs past the file's end")
            self.assertEqual((planes, bits), (1, 32), f"image {i}")
            header = png_header(image)
            if header:
                # 8 bits in each of red, green, blue and alpha.
                self.assertEqual(header, (width, height, 8, 6), f"image {i}")
            else:
                bitmap_width, bitmap_height, _, bitmap_bits = struct.unpack_from("<iiHH", image, 4)
                self.assertEqual((bitmap_width, bitmap_height, bitmap_bits), (width, 2 * height, 32))
            self.assertEqual(width, height, f"image {i} is not square")
            sizes.append(width)
        self.assertEqual(sizes, ICON_SIZES)


class ProgramFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(OPTIONS.program, "rb") as f:
            cls.pe = PeFile(f.read())
        cls.resources = cls.pe.resources()

    def resource(self, kind, ident):
        self.assertIn((kind, ident), self.resources, f"no resource of type {kind} with id {ident}")
        return self.resources[(kind, ident)][1]

    def test_is_a_64_bit_windowed_program(self):
        self.assertEqual(self.pe.machine, 0x8664)
        self.assertEqual(self.pe.subsystem, 2, "not the Windows GUI subsystem")

    def test_imports_only_the_systems_own_dlls(self):
        imported = {name.lower() for name in self.pe.imports(1) + self.pe.imports(13)}
        self.assertNotIn("webview2loader.dll", imported)
        self.assertEqual(imported - SYSTEM_DLLS, set(), "DLLs that are not Windows' own")

    def test_version_information(self):
        key, fixed, _, children = version_blocks(self.resource(RT_VERSION, 1))
        self.assertEqual(key, "VS_VERSION_INFO")
        signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
        self.assertEqual(signature, 0xFEEF04BD)

        def numbers(ms, ls):
            return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

        self.assertEqual(numbers(file_ms, file_ls), (0, 1, 1, 0))
        self.assertEqual(numbers(product_ms, product_ls), (0, 1, 1, 0))

        blocks = {child[0]: child for child in children}
        (table_key, _, _, strings), = blocks["StringFileInfo"][3]
        self.assertEqual(table_key, "000004b0", "language neutral, Unicode code page 1200")
        values = {k: v.decode("utf-16-le").rstrip("\0") for k, v, _, _ in strings}
        self.assertEqual(values, {
            "FileDescription": "Vornika", "FileVersion": "0.1.0",
            "ProductName": "Vornika", "ProductVersion": "0.1.0",
        })
        (translation_key, translation, _, _), = blocks["VarFileInfo"][3]
        self.assertEqual(translation_key, "Translation")
        self.assertEqual(struct.unpack("<HH", translation), (0x0000, 1200))

    def test_icon_group_32512_has_the_nine_images_of_the_icon_file(self):
        group = self.resource(RT_GROUP_ICON, 32512)
        reserved, kind, count = struct.unpack_from("<HHH", group, 0)
        self.assertEqual((reserved, kind, count), (0, 1, 9))
        sizes = []
        for i in range(count):
            width, height, _, _, planes, bits, size, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            image = self.resource(RT_ICON, ident)
            self.assertEqual(len(image), size)
            self.assertEqual((planes, bits), (1, 32), f"image {i}")
            self.assertEqual(png_header(image)[:2], (width or 256, height or 256))
            sizes.append(width or 256)
        self.assertEqual(sizes, ICON_SIZES)

    def test_manifest(self):
        manifest = ET.fromstring(self.resource(RT_MANIFEST, 1))
        ns = {
            "v1": "urn:schemas-microsoft-com:asm.v1",
            "v3": "urn:schemas-microsoft-com:asm.v3",
            "c": "urn:schemas-microsoft-com:compatibility.v1",
            "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
            "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
        }
        identity = manifest.find("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)
        self.assertIsNotNone(identity, "no dependency")
        self.assertEqual(identity.attrib, {
            "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
            "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*",
        })
        settings = "v3:application/v3:windowsSettings/"
        self.assertEqual(manifest.findtext(settings + "ws2016:dpiAwareness", namespaces=ns),
                         "PerMonitorV2, PerMonitor")
        self.assertEqual(manifest.findtext(settings + "ws2005:dpiAware", namespaces=ns), "true/pm")
        self.assertEqual(
            [os.attrib["Id"] for os in manifest.findall("c:compatibility/c:application/c:supportedOS", ns)],
            ["{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--icon", required=True)
    OPTIONS, rest = parser.parse_known_args()
    if not OPTIONS.program:
        del ProgramFile
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)

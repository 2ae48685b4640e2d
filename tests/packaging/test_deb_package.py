"""The Debian package that packaging.deb_build wrote: what it holds, and the program it installs.

    test_deb_package.py --package-tree DIR --version X.Y.Z --artifacts DIR [unittest names]

DebInstallTest changes this machine: it needs root (or sudo without a password), refuses to touch
a Vornika that was installed before it, and always removes the package it installed.
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from desktop_session import DesktopSession, wait_until  # noqa: E402
from debian_root import run  # noqa: E402

PACKAGE = "vornika"
APP_ID = "com.vornika.app"
SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
INSTALLED_FILES = [
    "usr/bin/vornika",
    f"usr/share/applications/{APP_ID}.desktop",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml",
    f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    *(f"usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES),
]

OPTIONS: argparse.Namespace


def deb_path() -> Path:
    arch = run(["dpkg", "--print-architecture"]).strip()
    return OPTIONS.package_tree / f"{PACKAGE}_{OPTIONS.version}_{arch}.deb"


def desktop_entry_value(path: Path, key: str) -> str:
    for line in path.read_text().splitlines():
        name, sep, value = line.partition("=")
        if sep and name.strip() == key:
            return value.strip()
    raise AssertionError(f"{path} has no {key}=")


def symbol_sections(binary: Path) -> list[str]:
    """The sections that a stripped program no longer has."""
    headers = run(["readelf", "--section-headers", "--wide", str(binary)])
    return [name for name in (".symtab", ".strtab", ".debug_info", ".debug_line")
            if f" {name} " in headers]


class DebContentsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = deb_path()
        cls.tree = Path(tempfile.mkdtemp(prefix="vornika-deb-"))
        run(["dpkg-deb", "--extract", str(cls.deb), str(cls.tree)])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tree, ignore_errors=True)

    def test_installs_the_program_its_desktop_entry_metadata_and_theme_icons(self):
        listed = {line.split()[-1].removeprefix("./")
                  for line in run(["dpkg-deb", "--contents", str(self.deb)]).splitlines()}
        missing = [path for path in INSTALLED_FILES if path not in listed]
        self.assertEqual(missing, [])
        for size in ICON_SIZES:
            picture = self.tree / f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
            self.assertEqual(run(["identify", "-format", "%wx%h", str(picture)]),
                             f"{size}x{size}")

    def test_program_is_stripped(self):
        self.assertEqual(symbol_sections(self.tree / "usr/bin/vornika"), [])

    def test_depends_on_the_package_of_every_library_the_program_loads(self):
        depends = run(["dpkg-deb", "--field", str(self.deb), "Depends"])
        named = {entry.split()[0] for entry in depends.replace("|", ",").split(",")
                 if entry.strip()}
        dynamic = run(["readelf", "--dynamic", str(self.tree / "usr/bin/vornika")])
        needed = [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines()
                  if "(NEEDED)" in line]
        self.assertIn("libwebkit2gtk-4.1.so.0", needed)
        self.assertIn("libwebkit2gtk-4.1-0", named)
        self.assertEqual([library for library in needed if "soup-2" in library], [])
        self.assertEqual([library for library in needed if library.startswith("libwx")], [])
        unmet = {library: owners for library in needed
                 if not (owners := self.owning_packages(library)) & named}
        self.assertEqual(unmet, {}, f"Depends: {depends}")

    def test_installed_tree_passes_appstream_checks(self):
        # Also checks that the metadata's launchable names a desktop entry that is installed.
        run(["appstreamcli", "validate-tree", "--no-net", "--pedantic", "--explain",
             str(self.tree)])

    @staticmethod
    def owning_packages(library: str) -> set[str]:
        found = run(["dpkg", "--search", f"*/{library}"])
        return {line.split(":")[0] for line in found.splitlines()}


def sudo() -> list[str]:
    return [] if os.geteuid() == 0 else ["sudo", "-n"]


def why_not_install() -> str | None:
    """Why DebInstallTest must not run on this machine, if it must not."""
    if sudo() and subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode:
        return "installing the package needs root or sudo without a password"
    if subprocess.run(["dpkg-query", "--show", PACKAGE], capture_output=True).returncode == 0:
        return f"{PACKAGE} is known to dpkg already; the test would remove it"
    return None


class DebInstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.addClassCleanup(cls.remove)
        env = {**os.environ, "DEBIAN_FRONTEND": "noninteractive"}
        run([*sudo(), "apt-get", "install", "--yes", "--quiet", "--no-install-recommends",
             str(deb_path())], env=env)

    @classmethod
    def remove(cls):
        run([*sudo(), "dpkg", "--purge", PACKAGE])

    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)

    def test_installed_program_shows_its_window_and_ends_with_0_when_closed(self):
        self.assertEqual(symbol_sections(Path("/usr/bin/vornika")), [])
        desktop = self.desktop
        program = desktop.start_program("/usr/bin/vornika")
        window = desktop.find_window("Vornika", pid=program.pid, timeout=30)
        self.assertEqual(desktop.client_size(window), (800, 600))
        desktop.wait_for_content(window, "installed-window", min_colours=64)
        # The README's screenshot is this picture, taken once the overlay scrollbar that the web
        # view flashes while loading has faded.
        time.sleep(5)
        desktop.screenshot("installed-window", window)
        desktop.close_window(window)
        self.assertEqual(program.wait(timeout=15), 0)

    def test_notification_server_finds_the_icon_through_the_desktop_entry_hint(self):
        # The program's notifications carry the hint desktop-entry = com.vornika.app and no icon.
        # dunst does not read desktop entries itself; it offers the hint to its rules, so a rule
        # keyed on it that names the entry's Icon must find the icon the package installed.
        entry = Path(f"/usr/share/applications/{APP_ID}.desktop")
        icon = desktop_entry_value(entry, "Icon")
        config = OPTIONS.artifacts / "dunstrc"
        config.write_text("[global]\n"
                          "    enable_recursive_icon_lookup = true\n"
                          "    icon_theme = Adwaita\n"
                          f"[{APP_ID}]\n"
                          f"    desktop_entry = {APP_ID}\n"
                          f"    new_icon = {icon}\n")
        self.replace_notification_server(["-config", str(config)])

        desktop = self.desktop
        desktop.x(["notify-send", "--app-name=Vornika", f"--hint=string:desktop-entry:{APP_ID}",
                   "--hint=boolean:suppress-sound:true", "Time's up!", "From the package test"])
        desktop.x(["notify-send", "--app-name=Other", "Without the hint", "No icon"])
        wait_until(lambda: desktop.x(["dunstctl", "count", "displayed"]).strip() == "2", 10,
                   "both notifications on screen")
        desktop.screenshot("installed-notifications")
        desktop.x(["dunstctl", "close-all"])
        shown = {entry["summary"]["data"]: entry for entry in self.history()}

        ours = shown["Time's up!"]
        self.assertEqual(ours["appname"]["data"], "Vornika")
        icon_path = ours["icon_path"]["data"]
        self.assertTrue(icon_path.startswith("/usr/share/icons/hicolor/"),
                        f"dunst found {icon_path!r} for the icon named {icon!r}")
        self.assertEqual(run(["dpkg", "--search", icon_path]).split(":")[0], PACKAGE)
        self.assertEqual(shown["Without the hint"]["icon_path"]["data"], "")

    def replace_notification_server(self, args: list[str]) -> None:
        """Swaps the session's dunst for one started with `args`."""
        desktop = self.desktop
        owner = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus"]
        reply = desktop.x([*owner, "org.freedesktop.DBus.GetConnectionUnixProcessID",
                           "string:org.freedesktop.Notifications"])
        os.kill(int(reply.split()[-1]), signal.SIGTERM)

        def owned() -> bool:
            return "boolean true" in desktop.x(
                [*owner, "org.freedesktop.DBus.NameHasOwner",
                 "string:org.freedesktop.Notifications"], check=False)
        wait_until(lambda: not owned(), 10, "the first notification server to leave")
        desktop.start_program(shutil.which("dunst") or "dunst", args)
        wait_until(owned, 10, "the notification server with the test's rule")

    def history(self) -> list[dict]:
        return json.loads(self.desktop.x(["dunstctl", "history"]))["data"][0]


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--package-tree", required=True, type=Path)
    parser.add_argument("--version", required=True)
    parser.add_argument("--artifacts", required=True, type=Path)
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.artifacts.mkdir(parents=True, exist_ok=True)
    if not deb_path().exists():
        print(f"{deb_path()} is missing: packaging.deb_build writes it", file=sys.stderr)
        sys.exit(1)
    if "DebInstallTest" in rest and (reason := why_not_install()):
        print(f"skipped: {reason}", file=sys.stderr)
        sys.exit(SKIP)
    unittest.main(argv=[sys.argv[0], *rest])

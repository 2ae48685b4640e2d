"""Vornika's Windows installer under Wine, the way a user's machine would meet it.

    test_installer.py --version X.Y.Z --msi MSI --rebuilt-msi MSI --lower-msi MSI --older-msi MSI
                      --artifacts DIR

One Wine prefix of the test's own, in a throwaway home on a throwaway desktop (the WineDesktop of
tests/windows/e2e), goes through a life cycle: the installer refuses a machine without the
WebView2 runtime; an earlier release is replaced, then the same version by another build of it;
the shortcut's identity and target are read back from the .lnk; the installed program starts from
that target and ends as it does without the runtime; a lower version is refused; the quiet
uninstall command leaves nothing.

Wine differs from Windows in two ways the test allows for: msiexec's exit status reaches Linux cut
to its low byte (1603 arrives as 67), and Wine writes Windows Installer's own values of the list
of installed programs under HKLM, where Windows puts a per-user product's under HKCU with the
values the package adds itself.
"""

from __future__ import annotations

import argparse
import getpass
import os
import re
import sys
import time
import unittest
from pathlib import Path

here = Path(__file__).resolve().parent
sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, str(here.parent.parent / "e2e"))
sys.path.insert(0, str(here.parent / "e2e"))
from wine_session import WineDesktop  # noqa: E402
from shell_link_reader import APP_USER_MODEL, read_link  # noqa: E402
from wine_prefix import WinePrefix  # noqa: E402

APP_ID = "com.vornika.app"
INSTALL_DIR = r"%LOCALAPPDATA%\Programs\Vornika"
WEBVIEW2 = r"Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
WEBVIEW2_PER_USER = rf"HKCU\Software\{WEBVIEW2}"
WEBVIEW2_PER_MACHINE = rf"HKLM\Software\Wow6432Node\{WEBVIEW2}"  # the 32-bit view, as installed
RUNTIME_VERSION = "120.0.2210.91"
INSTALL_FAILURE = 1603
SHIPPED = ["vornika.exe", "WebView2Loader.dll"]

OPTIONS: argparse.Namespace


def packed(code: str) -> str:
    """A product code as Windows Installer keys its registry entries: each group reversed, the
    last two groups byte by byte."""
    groups = code.strip("{}").split("-")
    tail = "".join(groups[3:])
    return ("".join(g[::-1] for g in groups[:3]) +
            "".join(tail[i:i + 2][::-1] for i in range(0, len(tail), 2)))


def launch_condition_failed(log: str) -> bool:
    match = re.search(r"LaunchConditions\. Return value (\d+)", log)
    return bool(match) and match.group(1) != "1" and "InstallFiles" not in log


class InstallerTest(unittest.TestCase):
    def setUp(self):
        self.desktop = WineDesktop(OPTIONS.artifacts, name="installer")
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        self.prefix = WinePrefix(self.desktop)
        user = getpass.getuser()
        appdata = self.prefix.path / "drive_c" / "users" / user / "AppData"
        self.install_dir = appdata / "Local" / "Programs" / "Vornika"
        self.shortcut = appdata / "Roaming/Microsoft/Windows/Start Menu/Programs/Vornika.lnk"
        self.started = time.monotonic()

    def step(self, what: str) -> None:
        """Says in the test's output how long the steps take."""
        print(f"[{time.monotonic() - self.started:5.1f} s] {what}", file=sys.stderr, flush=True)

    # -- what a step leaves -------------------------------------------------------------------

    def assert_refused(self, status: int, log: str, step: str) -> None:
        self.assertEqual(status, INSTALL_FAILURE & 0xFF, f"{step}: msiexec status")
        self.assertTrue(launch_condition_failed(log), f"{step}: not refused by its conditions")

    def assert_nothing_installed(self, step: str, product_codes: set[str] = frozenset()) -> None:
        self.assertFalse(self.install_dir.exists(), f"{step}: {self.install_dir} is left")
        self.assertFalse(self.shortcut.exists(), f"{step}: the shortcut is left")
        self.assertEqual(self.prefix.product_entries(), {}, f"{step}: list entries are left")
        if product_codes:
            registry = self.prefix.registry_text().upper()
            for code in product_codes:
                for form in (code.strip("{}"), packed(code)):
                    self.assertNotIn(form, registry, f"{step}: {code} is left in the registry")
        cache = self.prefix.path / "drive_c/windows/Installer"
        leftovers = [p.name for p in cache.glob("*")] if cache.exists() else []
        self.assertEqual(leftovers, [], f"{step}: cached packages are left")

    def assert_installed(self, step: str) -> tuple[str, dict[str, str]]:
        """The one entry of the installed Vornika, checked, with its product code."""
        self.assertEqual(sorted(p.name for p in self.install_dir.iterdir()), sorted(SHIPPED),
                         f"{step}: the install folder")
        self.assertTrue(self.shortcut.is_file(), f"{step}: no Start-menu shortcut")
        entries = self.prefix.product_entries()
        self.assertEqual(len(entries), 1, f"{step}: list entries {sorted(entries)}")
        code, entry = next(iter(entries.items()))
        size_kib = sum(p.stat().st_size for p in self.install_dir.iterdir()) / 1024
        self.assertEqual(entry.get("DisplayVersion"), OPTIONS.version, step)
        self.assertTrue(entry.get("Publisher"), f"{step}: no publisher")
        self.assertEqual(entry.get("DisplayIcon", "").lower(),
                         self.prefix.expand(INSTALL_DIR + r"\vornika.exe,0").lower(), step)
        self.assertGreaterEqual(int(entry.get("EstimatedSize", "0")), size_kib, step)
        self.assertEqual(entry.get("UninstallString", "").lower(), f"msiexec.exe /x{code}".lower())
        self.assertEqual(entry.get("QuietUninstallString", "").lower(),
                         f"msiexec.exe /x{code} /qn".lower(), step)
        self.assertEqual((entry.get("NoModify"), entry.get("NoRepair")), ("1", "1"), step)
        return code, entry

    def install_over(self, msi: str, step: str, runtime_key: str | None = None,
                     properties: tuple[str, ...] = ()) -> str:
        """Installs `msi` over what is there, with a WebView2 runtime entered under
        `runtime_key` meanwhile, and gives the product code of the one Vornika installed."""
        if runtime_key:
            self.prefix.reg("add", runtime_key, "/v", "pv", "/d", RUNTIME_VERSION, "/f")
        status, _ = self.prefix.install(msi, *properties)
        if runtime_key:
            self.prefix.reg("delete", runtime_key, "/f")
        self.assertEqual(status, 0, f"{step}: msiexec status")
        return self.assert_installed(step)[0]

    # -- the life cycle -----------------------------------------------------------------------

    def test_life_cycle(self):
        prefix = self.prefix

        self.step("refusals")
        # Without the runtime, or with the value a failed runtime install leaves, nothing is
        # installed.
        for step, runtime_version in (("no WebView2 runtime", None),
                                      ("runtime version 0.0.0.0", "0.0.0.0")):
            if runtime_version:
                prefix.reg("add", WEBVIEW2_PER_USER, "/v", "pv", "/d", runtime_version, "/f")
            status, log = prefix.install(OPTIONS.msi)
            self.assert_refused(status, log, step)
            self.assert_nothing_installed(step)
        prefix.reg("delete", WEBVIEW2_PER_USER, "/f")

        self.step("earlier release and upgrade")
        # An earlier release, then this one over it with the runtime installed for the user.
        status, _ = prefix.install(OPTIONS.older_msi)
        self.assertEqual(status, 0, "the earlier release did not install")
        self.assertTrue((self.install_dir / "retired.dll").is_file())
        older = set(prefix.product_entries())
        first = self.install_over(OPTIONS.msi, "upgrade from 0.1.0", WEBVIEW2_PER_USER)
        self.assertNotIn(first, older)

        self.step("shortcut")
        # The shortcut: its identity, target, working folder and icon, from the file itself.
        link = read_link(self.shortcut.read_bytes())
        self.assertEqual(link.properties.get((APP_USER_MODEL, 5)), APP_ID)
        self.assertEqual(link.environment_target, INSTALL_DIR + r"\vornika.exe")
        self.assertEqual(link.working_dir, INSTALL_DIR)
        self.assertEqual((link.icon_location, link.icon_index), (link.environment_target, 0))

        self.step("program start")
        # The program, started from the shortcut's target, ends as it does without the runtime.
        target = prefix.expand(link.environment_target)
        self.assertTrue(prefix.unix_path(target).is_file(), target)
        program = self.desktop.start_windows_program(target)
        self.assertEqual(program.wait(timeout=90), 101, program.stderr())
        self.assertIn("the WebView2 runtime is not installed", program.stderr())

        # The web view's data folder, as a run with the runtime leaves it: upgrades and the
        # removal leave it to the user.
        web_data = self.install_dir.parent.parent / APP_ID / "EBWebView" / "Local State"
        web_data.parent.mkdir(parents=True, exist_ok=True)
        web_data.write_text("{}")

        self.step("same version again")
        # Another build of the same version, with the runtime installed for the machine.
        second = self.install_over(OPTIONS.rebuilt_msi, "same version again", WEBVIEW2_PER_MACHINE)
        self.assertNotEqual(second, first)

        self.step("SKIPWEBVIEW2CHECK=1")
        # The first package again, without the runtime, as a scripted install may do.
        third = self.install_over(OPTIONS.msi, "SKIPWEBVIEW2CHECK=1",
                                  properties=("SKIPWEBVIEW2CHECK=1",))

        self.step("lower version")
        # A lower version does not replace this one.
        status, log = prefix.install(OPTIONS.lower_msi, "SKIPWEBVIEW2CHECK=1")
        self.assert_refused(status, log, "a lower version")
        _, entry = self.assert_installed("after a lower version was refused")

        self.step("uninstall")
        # The quiet uninstall command of the list entry takes everything away.
        command = entry["QuietUninstallString"].split()
        self.assertEqual(command[0].lower(), "msiexec.exe")
        status, _ = prefix.msiexec(*command[1:])
        self.assertEqual(status, 0, "the quiet uninstall failed")
        self.assert_nothing_installed("uninstall", {first, second, third, *older})
        self.assertEqual(web_data.read_text(), "{}", "the web view's data did not stay")
        self.step("done")


def main() -> None:
    global OPTIONS
    parser = argparse.ArgumentParser()
    for name in ("--version", "--msi", "--rebuilt-msi", "--lower-msi", "--older-msi"):
        parser.add_argument(name, required=True)
    parser.add_argument("--artifacts", required=True, type=Path)
    OPTIONS, rest = parser.parse_known_args()
    os.makedirs(OPTIONS.artifacts, exist_ok=True)
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()

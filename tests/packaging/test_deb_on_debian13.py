"""The package that packaging.deb_build wrote, installed with apt into a fresh Debian 13 root as a
new user would install it, and the installed program run from there on the test desktop.

    test_deb_on_debian13.py --package-tree DIR --version X.Y.Z --cache DIR --artifacts DIR

The program runs inside the root with the libraries of that release, upgraded to today's; the
desktop (X server, window manager, XEmbed tray, session bus, notification server) runs in the
root's namespaces too, and the root sees only its X socket folder and its home. Needs root,
debootstrap and the Debian archive that this machine's apt uses.

Prints "root: PATH" once the root is made and "running in the root: PID" once the installed
program's window is up, for a test that kills this one at that moment.
"""

from __future__ import annotations

import argparse
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean
here = Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent / "e2e"))
from debian_root import DebianRoot, isolate, mounts_under, processes_rooted_in  # noqa: E402
from desktop_session import DesktopSession, wait_until  # noqa: E402
from test_alerts import BODY, SUMMARY, TimerPage  # noqa: E402

SUITE = "trixie"
TEAL = "#008080"  # the read-out
# What the program runs on, printed with the release.
LIBRARIES = ["libc6", "libgtk-3-0*", "libwebkit2gtk-4.1-0*"]
OPTIONS: argparse.Namespace


class InstalledOnDebian13Test(unittest.TestCase):
    def test_installs_with_apt_and_runs_a_countdown_to_its_end(self):
        root = DebianRoot(SUITE, OPTIONS.cache, OPTIONS.artifacts / "debian13-root.log")
        started = time.monotonic()
        with root:
            path = root.path
            print(f"root: {path}", flush=True)
            upgraded = root.upgrade()
            installed = root.install(OPTIONS.deb)
            depends = root.run(["dpkg-query", "--show", "--showformat=${Depends}", "vornika"])
            self.assertIn("libwebkit2gtk-4.1-0", depends)
            self.assertEqual(missing_recommends(root, OPTIONS.deb), [],
                             "Recommends that apt left out")
            release = root.run(["cat", "/etc/debian_version"]).strip()
            libraries = ", ".join(f"{name} {version}" for name, version in
                                  root.versions(LIBRARIES).items())
            print(f"Debian {release} ({libraries}): root ready in {root.seconds['made']:.0f} s,"
                  f" upgraded in {upgraded:.0f} s, package installed with its Recommends in"
                  f" {installed:.0f} s", flush=True)
            self.assertTrue(release.startswith("13."), release)

            with DesktopSession(OPTIONS.artifacts, name="debian13") as desktop:
                root.share_desktop(desktop.home, desktop.env["DBUS_SESSION_BUS_ADDRESS"])
                notifications = desktop.monitor_notifications()
                program = desktop.start_program("chroot", root.command(["/usr/bin/vornika"]))
                try:
                    self.run_program(desktop, notifications, program)
                finally:
                    print(program.stderr(), end="", file=sys.stderr)
        self.assertEqual((mounts_under(path), processes_rooted_in(path), path.exists()),
                         ([], [], False), "the root left something behind")
        print(f"the whole test: {time.monotonic() - started:.0f} s", flush=True)

    def run_program(self, desktop, notifications, program) -> None:
        window = desktop.find_window("Vornika", pid=program.pid, timeout=60)
        print(f"running in the root: {program.pid}", flush=True)
        readout = wait_until(
            lambda: desktop.colour_region(desktop.screenshot("debian13-window", window), TEAL),
            30, "the teal read-out", interval=0.25)
        # 72 px digits: a read-out of eight characters, not a stray teal pixel.
        self.assertGreater(readout.width, 200)
        self.assertGreater(readout.height, 40)
        self.assertEqual(len(desktop.wait_for_tray_icons(2, pid=program.pid, timeout=30)), 2)

        page = TimerPage(desktop, window)
        page.set_time(3)
        page.press_start()
        pressed = time.time()
        call = notifications.wait_for_calls(1, timeout=20)[0]
        self.assertEqual((call.app_name, call.summary, call.body), ("Vornika", SUMMARY, BODY))
        # Late by more than a second and a half on a busy machine would be a fault.
        self.assertGreaterEqual(call.time - pressed, 2.9)
        self.assertLess(call.time - pressed, 4.5)
        dialog = desktop.find_window("Timer", pid=program.pid, timeout=15)
        desktop.screenshot("debian13-dialog")
        desktop.key("Return")
        wait_until(lambda: not desktop.windows("Timer", pid=program.pid), 10, "the dialog to close")
        self.assertNotEqual(dialog, window)
        self.assertEqual(len(notifications.calls()), 1)
        print(f"countdown of 3 s: notification after {call.time - pressed:.2f} s", flush=True)

        desktop.close_window(window)
        self.assertEqual(program.wait(timeout=20), 0)


def missing_recommends(root: DebianRoot, deb: Path) -> list[str]:
    """The package's Recommends of which no alternative is installed in the root."""
    field = subprocess.run(["dpkg-deb", "--field", str(deb), "Recommends"], check=True,
                           capture_output=True, text=True).stdout
    installed = set(root.versions(["*"]))
    missing = []
    for relation in filter(None, (part.strip() for part in field.split(","))):
        names = [alternative.split()[0].split(":")[0] for alternative in relation.split("|")]
        if not installed.intersection(names):
            missing.append(relation)
    return missing


if __name__ == "__main__":
    isolate()
    parser = argparse.ArgumentParser()
    parser.add_argument("--package-tree", required=True, type=Path)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cache", required=True, type=Path)
    parser.add_argument("--artifacts", required=True, type=Path)
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.artifacts.mkdir(parents=True, exist_ok=True)
    debs = sorted(OPTIONS.package_tree.glob(f"vornika_{OPTIONS.version}_*.deb"))
    if len(debs) != 1:
        print(f"want one package in {OPTIONS.package_tree}, found {debs}: packaging.deb_build "
              "writes it", file=sys.stderr)
        sys.exit(1)
    OPTIONS.deb = debs[0]
    unittest.main(argv=[sys.argv[0], *rest])

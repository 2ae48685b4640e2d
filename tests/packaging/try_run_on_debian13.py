"""The README's first command on a fresh Debian 13: a clone of this repository in a new Debian 13
root, `tools/run.sh` there (it installs what is missing, builds and starts Vornika), on the test
desktop, all in namespaces of their own as in the Debian 13 test; it passes when the window shows
its teal read-out, and then closes it. Not part of the test command: it builds the whole program
from nothing, which takes long.

    try_run_on_debian13.py --cache DIR --artifacts DIR

Our machines reach the package registries through certificate authorities of their own, so the
root is made to trust this machine's local ones too (a real Debian 13 machine needs no such step).
"""

from __future__ import annotations

import argparse
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True
here = Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent / "e2e"))
from debian_root import DebianRoot, isolate  # noqa: E402
from desktop_session import DesktopSession, wait_until  # noqa: E402

TEAL = "#008080"
LOCAL_AUTHORITIES = Path("/usr/local/share/ca-certificates")


def main() -> int:
    isolate()
    parser = argparse.ArgumentParser()
    parser.add_argument("--cache", required=True, type=Path)
    parser.add_argument("--artifacts", required=True, type=Path)
    options = parser.parse_args()
    options.artifacts.mkdir(parents=True, exist_ok=True)
    source = here.parent.parent

    with DebianRoot("trixie", options.cache, options.artifacts / "run-debian13-root.log") as root:
        assert root.path is not None
        root.apt_get(["update"])
        root.apt_get(["install", "--no-install-recommends", "ca-certificates"])
        for authority in LOCAL_AUTHORITIES.glob("*.crt"):
            shutil.copy(authority, root.path / "usr/local/share/ca-certificates")
        root.run(["update-ca-certificates"])
        subprocess.run(["git", "clone", "--quiet", str(source), str(root.path / "root/vornika")],
                       check=True)

        with DesktopSession(options.artifacts, name="run-debian13") as desktop:
            root.share_desktop(desktop.home, desktop.env["DBUS_SESSION_BUS_ADDRESS"])
            started = time.monotonic()
            program = desktop.start_program(
                "chroot", root.command(["/root/vornika/tools/run.sh"]),
                env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin",
                     "NODE_EXTRA_CA_CERTS": "/etc/ssl/certs/ca-certificates.crt"})
            try:
                window = desktop.find_window("Vornika", pid=program.pid, timeout=3 * 3600)
                wait_until(lambda: desktop.colour_region(
                    desktop.screenshot("run-debian13-window", window), TEAL), 60,
                    "the teal read-out", interval=0.5)
                shown = time.monotonic() - started
                desktop.close_window(window)
                status = program.wait(timeout=30)
            finally:
                (options.artifacts / "run-debian13-output.log").write_text(
                    "\n".join(program.lines()) + "\n" + program.stderr())
            print(f"Debian {root.run(['cat', '/etc/debian_version']).strip()}: tools/run.sh "
                  f"showed the window with its read-out after {shown:.0f} s; status {status} "
                  f"when closed")
            return 0 if status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

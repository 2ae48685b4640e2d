"""A fresh Debian root to install and run a package in, as a new user of that release would.

    with DebianRoot("trixie", cache=Path("build/debian-roots")) as root:
        root.run(["apt-get", "install", "--yes", "/tmp/x.deb"])
        program = desktop.start_program("chroot", root.command(["/usr/bin/vornika"]))

The root is made with `debootstrap --variant=minbase` from the Debian archive, with the release's
updates and security suites as an installed system has them. The bare root is kept as a tarball in
the cache folder, and the packages apt downloads into it are kept there too, so a second run
fetches nothing it already has; a fresh clone starts without them. The root sees the host's
/proc, /sys, /dev and /tmp through bind mounts (the desktop's X server, session bus and home live
under /tmp), and its processes share the host's network, so abstract sockets reach through.

Leaving never leaves a mount or a process behind, also when a test failed: every process whose
root is this one is killed, every mount under it is taken away, and the tree is deleted only once
no mount under it is left.
"""

from __future__ import annotations

import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

MIRROR = "http://deb.debian.org/debian"
SECURITY = "http://deb.debian.org/debian-security"


class RootError(AssertionError):
    """A step of making, using or leaving the root failed."""


def run(command: list[str], **kwargs) -> str:
    """Runs a command and gives its standard output; fails with what it printed."""
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise RootError(f"{' '.join(command)} failed ({result.returncode}):\n"
                        f"{result.stdout[-4000:]}{result.stderr[-4000:]}")
    return result.stdout


def mounts_under(path: Path) -> list[Path]:
    """Mount points at or under `path`, deepest first."""
    found = []
    with open("/proc/self/mountinfo") as table:
        for line in table:
            # The fifth field is the mount point, with spaces and the like octal-escaped.
            point = Path(line.split()[4].encode().decode("unicode_escape"))
            if point == path or path in point.parents:
                found.append(point)
    return sorted(found, key=lambda p: len(p.parts), reverse=True)


def processes_rooted_in(path: Path) -> list[int]:
    pids = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if Path(os.readlink(entry / "root")) == path:
                    pids.append(int(entry.name))
            except OSError:
                pass  # gone meanwhile, or not ours to read
    return pids


class DebianRoot:
    def __init__(self, suite: str, cache: Path, log: Path):
        self.suite = suite
        self.cache = Path(cache).resolve()
        self.log = log
        self.path: Path | None = None
        self.seconds: dict[str, float] = {}

    # -- making and leaving ---------------------------------------------------------------

    def __enter__(self) -> "DebianRoot":
        try:
            self._make()
            self._mount()
        except BaseException:
            self.leave()
            raise
        return self

    def __exit__(self, *exc) -> None:
        self.leave()

    def _make(self) -> None:
        self.cache.mkdir(parents=True, exist_ok=True)
        tarball = self.cache / f"{self.suite}-minbase.tar"
        started = time.monotonic()
        if not tarball.exists():
            staging = Path(tempfile.mkdtemp(prefix=f"debootstrap-{self.suite}-", dir=self.cache))
            try:
                with open(self.log, "a") as log:
                    result = subprocess.run(
                        ["debootstrap", "--variant=minbase", self.suite, str(staging), MIRROR],
                        stdout=log, stderr=subprocess.STDOUT)
                if result.returncode != 0:
                    raise RootError(f"debootstrap {self.suite} failed ({result.returncode}); "
                                    f"see {self.log}")
                run(["tar", "--create", "--file", f"{tarball}.part", "--numeric-owner",
                      "--directory", str(staging), "."])
                os.replace(f"{tarball}.part", tarball)
            finally:
                self._remove_tree(staging)
        self.path = Path(tempfile.mkdtemp(prefix=f"vornika-{self.suite}-", dir="/var/tmp"))
        run(["tar", "--extract", "--file", str(tarball), "--numeric-owner", "--same-permissions",
              "--directory", str(self.path)])
        self.seconds["made"] = time.monotonic() - started
        etc = self.path / "etc"
        (etc / "apt/sources.list").write_text(
            f"deb {MIRROR} {self.suite} main\n"
            f"deb {MIRROR} {self.suite}-updates main\n"
            f"deb {SECURITY} {self.suite}-security main\n")
        shutil.copy("/etc/resolv.conf", etc / "resolv.conf")
        # Nothing in the root may start a service while packages install.
        policy = self.path / "usr/sbin/policy-rc.d"
        policy.write_text("#!/bin/sh\nexit 101\n")
        policy.chmod(0o755)

    def _mount(self) -> None:
        assert self.path is not None
        archives = self.cache / f"{self.suite}-archives"
        (archives / "partial").mkdir(parents=True, exist_ok=True)
        binds = [("/proc", "proc"), ("/sys", "sys"), ("/dev", "dev"), ("/tmp", "tmp"),
                 (str(archives), "var/cache/apt/archives")]
        for source, target in binds:
            point = self.path / target
            point.mkdir(parents=True, exist_ok=True)
            # /dev brings its own mounts along (/dev/pts, /dev/shm); the others need none.
            kind = "--rbind" if source == "/dev" else "--bind"
            run(["mount", kind, source, str(point)])
            # A bind mount must never pass the root's unmounting back to the host's tree.
            run(["mount", "--make-rslave", str(point)])

    def leave(self) -> None:
        """Kills what still runs in the root, unmounts everything under it and deletes it."""
        if self.path is None:
            return
        path = self.path
        for attempt in range(20):
            pids = processes_rooted_in(path)
            if not pids:
                break
            for pid in pids:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            time.sleep(0.1 * (attempt + 1))
        for point in mounts_under(path):
            if subprocess.run(["umount", "--recursive", str(point)],
                              capture_output=True).returncode != 0 and point in mounts_under(path):
                subprocess.run(["umount", "--lazy", "--recursive", str(point)],
                               capture_output=True)
        self._remove_tree(path)
        self.path = None

    @staticmethod
    def _remove_tree(path: Path) -> None:
        left = mounts_under(path)
        if left:
            raise RootError(f"not deleting {path}: still mounted under it: {left}")
        subprocess.run(["rm", "-rf", "--one-file-system", str(path)], check=False)

    # -- using ----------------------------------------------------------------------------

    def command(self, command: list[str]) -> list[str]:
        """The arguments after `chroot` that run `command` in the root."""
        assert self.path is not None
        return [str(self.path), *command]

    def run(self, command: list[str], env: dict[str, str] | None = None) -> str:
        return run(["chroot", *self.command(command)],
                    env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8",
                         **(env or {})})

    def apt_get(self, arguments: list[str]) -> None:
        """apt-get in the root, retrying dropped connections; its output goes to the log."""
        with open(self.log, "a") as log:
            result = subprocess.run(
                ["chroot", *self.command(["apt-get", "-o", "Acquire::Retries=3", "--yes", "-q",
                                          *arguments])],
                stdout=log, stderr=subprocess.STDOUT,
                env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8",
                     "DEBIAN_FRONTEND": "noninteractive"})
        if result.returncode != 0:
            raise RootError(f"apt-get {' '.join(arguments)} failed ({result.returncode}); "
                            f"see {self.log}")

    def install(self, deb: Path) -> float:
        """Installs a package file with apt, Recommends included, as a user would; gives the
        seconds it took."""
        assert self.path is not None
        inside = Path("/root") / deb.name
        shutil.copy(deb, self.path / inside.relative_to("/"))
        started = time.monotonic()
        self.apt_get(["update"])
        self.apt_get(["install", str(inside)])
        return time.monotonic() - started

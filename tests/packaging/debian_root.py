"""A fresh Debian root to install and run a package in, as a new user of that release would.

    isolate()  # first thing in main(): the rest runs in namespaces of their own
    with DebianRoot("trixie", cache=Path("build/debian-roots"), log=...) as root:
        root.install(Path("x.deb"))
        root.share(Path("/tmp/.X11-unix"), read_only=True)
        program = desktop.start_program("chroot", root.command(["/usr/bin/vornika"]))

The root is made with `debootstrap --variant=minbase` from the Debian archive that this machine's
own apt uses, with the release's updates and security suites as an installed system has them, and
upgraded before each use. The bare root is kept as a tarball in the cache folder (made again once
a week old), and the packages apt downloads into it are kept there too, so a second run fetches
only what changed; a fresh clone starts without them.

A root lives only inside a mount and PID namespace of its own, which isolate() enters by running
the program again under unshare. Every mount the root needs is made there and never propagates
back to the machine, and every process started there (the desktop's too) belongs to it; the
namespace has a /tmp of its own, so the desktop leaves nothing in the machine's. When the
namespace's first process dies for any reason, SIGKILL included, the kernel kills the rest and
drops every mount. What the root sees: the namespace's own /proc and the machine's /sys, both
read-only; a /dev of its own with the harmless device nodes; a /tmp of its own, into which share()
binds what the program must reach (the X socket folder, the session's home); and the apt cache.
Its processes share the machine's network, so abstract sockets reach through.

A root's folder is deleted only when it is provably the root's own: a resolved path in the roots'
folder, nothing mounted at or under it, and without crossing into another file system. A root
killed before it could delete itself is swept by the next run, which knows a root still in use by
the lock its run holds on it.
"""

from __future__ import annotations

import contextlib
import ctypes
import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Iterator

ROOTS = Path("/var/tmp")
PREFIX = "vornika-root-"
WEEK = 7 * 24 * 3600
COMMAND_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"
PR_SET_PDEATHSIG = 1


class RootError(AssertionError):
    """A step of making, using or leaving the root failed."""


def run(command: list[str], **kwargs) -> str:
    """Runs a command and gives its standard output; fails with what it printed."""
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise RootError(f"{' '.join(command)} failed ({result.returncode}):\n"
                        f"{result.stdout[-4000:]}{result.stderr[-4000:]}")
    return result.stdout


# -- the namespaces -----------------------------------------------------------------------------

def isolated() -> bool:
    """Whether this process is the first of the namespaces that isolate() made."""
    return os.getpid() == 1 and os.environ.get("VORNIKA_ISOLATED") == "1"


def private_tmp() -> None:
    """Gives the namespace a /tmp of its own, so that what the desktop and the test write there
    goes with it. The project and the paths the test was given may themselves live under the
    machine's /tmp (a clone made there): those are bound back in from the /tmp they were in."""
    machine_tmp = Path("/tmp").resolve()
    cwd = Path.cwd()
    wanted = [Path(__file__).resolve().parents[2], cwd]
    wanted += [Path(arg).resolve() for arg in sys.argv[1:] if arg.startswith("/") and Path(arg).exists()]
    inside = sorted({path for path in wanted if machine_tmp in path.parents}, key=lambda p: len(p.parts))
    kept: list[Path] = []
    for path in inside:
        if not any(outer == path or outer in path.parents for outer in kept):
            kept.append(path)
    # Open before the tmpfs covers it: the descriptor still reaches the machine's /tmp after.
    before = os.open(machine_tmp, os.O_RDONLY | os.O_DIRECTORY)
    try:
        run(["mount", "-t", "tmpfs", "-o", "mode=1777,nosuid,nodev", "tmpfs", str(machine_tmp)])
        for path in kept:
            path.mkdir(parents=True, exist_ok=True)
            source = f"/proc/{os.getpid()}/fd/{before}/{path.relative_to(machine_tmp)}"
            run(["mount", "--no-canonicalize", "--rbind", source, str(path)])
    finally:
        os.close(before)
    # Back in through the bound path, not the covered one.
    os.chdir(cwd)


def isolate() -> None:
    """Runs this program again as the first process of a PID namespace and a mount namespace of
    its own, and passes on its status; returns at once in that first process.

    This process stays as the parent: a SIGTERM or SIGINT it gets goes on to the namespace as a
    SIGTERM, which ends the program there through its clean-up, and its death, SIGKILL
    included, kills unshare and with it the whole namespace."""
    if isolated():
        def stop(signum: int, frame: object) -> None:
            # One stop is enough; the clean-up must not be interrupted by a second.
            signal.signal(signal.SIGTERM, signal.SIG_IGN)
            signal.signal(signal.SIGINT, signal.SIG_IGN)
            raise SystemExit(128 + signum)
        # The first process of a PID namespace gets no signal it has no handler for.
        signal.signal(signal.SIGTERM, stop)
        signal.signal(signal.SIGINT, stop)
        private_tmp()
        return
    parent = os.getpid()

    def die_with_parent() -> None:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, int(signal.SIGKILL))
        if os.getppid() != parent:
            os._exit(1)

    sys.stdout.flush()
    namespace = subprocess.Popen(
        ["unshare", "--mount", "--propagation", "slave", "--pid", "--kill-child", "--mount-proc",
         sys.executable, *sys.argv],
        env={**os.environ, "VORNIKA_ISOLATED": "1"}, start_new_session=True,
        preexec_fn=die_with_parent)

    def forward(signum: int, frame: object) -> None:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(namespace.pid, signal.SIGTERM)

    signal.signal(signal.SIGTERM, forward)
    signal.signal(signal.SIGINT, forward)
    status = namespace.wait()
    sys.exit(status if status >= 0 else 128 - status)


# -- what is mounted and running ----------------------------------------------------------------

def mounts_under(path: Path) -> list[Path]:
    """Mount points at or under `path` in this mount namespace, deepest first."""
    found = []
    with open("/proc/self/mountinfo") as table:
        for line in table:
            # The fifth field is the mount point, with spaces and the like octal-escaped.
            point = Path(line.split()[4].encode().decode("unicode_escape"))
            if point == path or path in point.parents:
                found.append(point)
    return sorted(found, key=lambda p: len(p.parts), reverse=True)


def processes_rooted_in(path: Path) -> list[int]:
    """Processes whose root directory is `path` or under it."""
    pids = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                root = Path(os.readlink(entry / "root"))
            except OSError:
                continue  # gone meanwhile, or not ours to read
            if root == path or path in root.parents:
                pids.append(int(entry.name))
    return pids


def remove_tree(path: Path, within: Path) -> None:
    """Deletes a tree of our own: `path` must be resolved already and lie in `within`, and
    nothing may be mounted at or under it; rm never crosses into another file system."""
    if not os.path.lexists(path):
        return
    real = path.resolve(strict=True)
    if real != path or within.resolve() not in real.parents:
        raise RootError(f"not deleting {path}: not a resolved path inside {within}")
    left = mounts_under(real)
    if left:
        raise RootError(f"not deleting {real}: still mounted under it: {left}")
    subprocess.run(["rm", "-rf", "--one-file-system", str(real)], check=False)
    if os.path.lexists(real):
        raise RootError(f"could not delete {real}")


@contextlib.contextmanager
def locked(path: Path, shared: bool = False) -> Iterator[None]:
    """Holds a lock on a lock file; the kernel lets it go when the process dies."""
    fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW | os.O_CLOEXEC, 0o644)
    try:
        fcntl.flock(fd, fcntl.LOCK_SH if shared else fcntl.LOCK_EX)
        yield
    finally:
        os.close(fd)


def sweep() -> list[Path]:
    """Deletes the roots that killed runs left behind and gives them. A root in use is locked by
    its run and left alone; one with anything still mounted under it is reported and kept."""
    roots = ROOTS.resolve()
    swept = []
    with locked(roots / "vornika-roots.lock"):
        for path in sorted(roots.glob(f"{PREFIX}*")):
            if path.is_symlink() or not path.is_dir():
                continue
            fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC)
            try:
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                os.close(fd)
                continue
            try:
                remove_tree(path, roots)
                swept.append(path)
            except RootError as error:
                print(f"left alone: {error}", file=sys.stderr)
            finally:
                os.close(fd)
    return swept


# -- the machine's archive ----------------------------------------------------------------------

def parse_sources(deb822: list[str], one_line: str) -> list[tuple[str, list[str]]]:
    """(address, suites) of each binary package source: from the deb822 files' texts, or else
    from the one-line sources.list."""
    found: list[tuple[str, list[str]]] = []
    for text in deb822:
        for stanza in re.split(r"\n\s*\n", text):
            fields: dict[str, str] = {}
            key = None
            for line in stanza.splitlines():
                if line.startswith("#") or not line.strip():
                    continue
                if line[0] in " \t" and key:
                    fields[key] += " " + line.strip()
                elif ":" in line:
                    key, value = line.split(":", 1)
                    key = key.strip().lower()
                    fields[key] = value.strip()
            if ("deb" in fields.get("types", "").split()
                    and fields.get("enabled", "yes").lower() != "no"):
                for address in fields.get("uris", "").split():
                    found.append((address, fields.get("suites", "").split()))
    if found:
        return found
    for line in one_line.splitlines():
        words = re.sub(r"\[[^]]*\]", " ", line.split("#", 1)[0]).split()
        if len(words) >= 3 and words[0] == "deb":
            found.append((words[1], [words[2]]))
    return found


def machine_archive() -> tuple[str, str | None]:
    """The Debian archive and security archive that this machine's apt fetches its own release
    from; no security archive where the machine has none."""
    release = dict(line.split("=", 1) for line in
                   Path("/etc/os-release").read_text().splitlines() if "=" in line)
    codename = release.get("VERSION_CODENAME", "").strip('"')
    listed = Path("/etc/apt/sources.list")
    sources = parse_sources(
        [path.read_text() for path in sorted(Path("/etc/apt/sources.list.d").glob("*.sources"))],
        listed.read_text() if listed.exists() else "")
    archive = next((address for address, suites in sources if codename in suites), None)
    security = next((address for address, suites in sources
                     if f"{codename}-security" in suites), None)
    if not codename or archive is None:
        raise RootError(f"no source of Debian {codename or '(no codename)'} in this machine's "
                        "apt sources (/etc/apt/sources.list.d/*.sources or sources.list)")
    return archive.rstrip("/"), security.rstrip("/") if security else None


def machine_proxy() -> str:
    """This machine's apt proxy settings, as apt.conf lines (empty without any)."""
    return run(["apt-config", "dump", "Acquire::http::Proxy", "Acquire::https::Proxy"])


# -- the root -----------------------------------------------------------------------------------

class DebianRoot:
    def __init__(self, suite: str, cache: Path, log: Path):
        self.suite = suite
        self.cache = Path(cache).resolve()
        self.log = log
        self.path: Path | None = None
        self.seconds: dict[str, float] = {}
        self._lock: int | None = None

    # -- making and leaving ---------------------------------------------------------------

    def __enter__(self) -> "DebianRoot":
        if not isolated():
            raise RootError("a root is made only in namespaces of its own: call isolate() first")
        for path in sweep():
            print(f"deleted {path}, which a killed run left", file=sys.stderr)
        try:
            self._make()
            self._mount()
        except BaseException:
            self.leave()
            raise
        return self

    def __exit__(self, *exc) -> None:
        self.leave()

    def _tarball(self, archive: str) -> Path:
        """The bare root's tarball, made when there is none or it is a week old."""
        self.cache.mkdir(parents=True, exist_ok=True)
        tarball = self.cache / f"{self.suite}-minbase.tar"
        # A second run waits for the first's tarball rather than making its own.
        with locked(self.cache / f"{self.suite}.lock"):
            if tarball.exists() and time.time() - tarball.stat().st_mtime < WEEK:
                return tarball
            staging = Path(tempfile.mkdtemp(prefix=f"debootstrap-{self.suite}-", dir=self.cache))
            part = Path(tempfile.mkstemp(prefix=f"{self.suite}-", suffix=".part",
                                         dir=self.cache)[1])
            try:
                proxy = re.search(r'Acquire::http::Proxy "([^"]+)"', machine_proxy())
                with open(self.log, "a") as log:
                    result = subprocess.run(
                        ["debootstrap", "--variant=minbase", self.suite, str(staging), archive],
                        stdout=log, stderr=subprocess.STDOUT,
                        env={**os.environ, **({"http_proxy": proxy[1]} if proxy else {})})
                if result.returncode != 0:
                    raise RootError(f"debootstrap {self.suite} failed ({result.returncode}); "
                                    f"see {self.log}")
                run(["tar", "--create", "--file", str(part), "--numeric-owner",
                     "--directory", str(staging), "."])
                os.replace(part, tarball)
            finally:
                part.unlink(missing_ok=True)
                remove_tree(staging, self.cache)
        return tarball

    def _make(self) -> None:
        started = time.monotonic()
        archive, security = machine_archive()
        tarball = self._tarball(archive)
        roots = ROOTS.resolve()
        # Made and locked under the sweep's lock, so no sweep takes a root before it is locked.
        with locked(roots / "vornika-roots.lock"):
            self.path = Path(tempfile.mkdtemp(prefix=f"{PREFIX}{self.suite}-", dir=roots))
            # A system's / is open to its users (apt downloads as _apt).
            self.path.chmod(0o755)
            self._lock = os.open(self.path, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
            fcntl.flock(self._lock, fcntl.LOCK_EX)
        run(["tar", "--extract", "--file", str(tarball), "--numeric-owner", "--same-permissions",
             "--directory", str(self.path)])
        self.seconds["made"] = time.monotonic() - started
        etc = self.path / "etc"
        lines = [f"deb {archive} {self.suite} main", f"deb {archive} {self.suite}-updates main"]
        if security:
            lines.append(f"deb {security} {self.suite}-security main")
        (etc / "apt/sources.list").write_text("\n".join(lines) + "\n")
        (etc / "apt/apt.conf.d/01machine-proxy").write_text(machine_proxy())
        shutil.copy("/etc/resolv.conf", etc / "resolv.conf")
        # Nothing in the root may start a service while packages install.
        policy = self.path / "usr/sbin/policy-rc.d"
        policy.write_text("#!/bin/sh\nexit 101\n")
        policy.chmod(0o755)

    def _mount(self) -> None:
        assert self.path is not None
        root = self.path
        self._bind(Path("/proc"), root / "proc", read_only=True)
        self._bind(Path("/sys"), root / "sys", read_only=True)
        dev = root / "dev"
        self._mount_new("tmpfs", dev, "mode=0755,nosuid")
        for node in ("null", "zero", "full", "random", "urandom", "tty"):
            self._bind(Path("/dev") / node, dev / node)
        self._mount_new("devpts", dev / "pts", "newinstance,ptmxmode=0666,mode=0620")
        (dev / "ptmx").symlink_to("pts/ptmx")
        self._mount_new("tmpfs", dev / "shm", "mode=1777,nosuid,nodev")
        for number, name in enumerate(("stdin", "stdout", "stderr")):
            (dev / name).symlink_to(f"/proc/self/fd/{number}")
        (dev / "fd").symlink_to("/proc/self/fd")
        self._mount_new("tmpfs", root / "tmp", "mode=1777,nosuid,nodev")
        archives = self.cache / f"{self.suite}-archives"
        (archives / "partial").mkdir(parents=True, exist_ok=True)
        self._bind(archives, root / "var/cache/apt/archives")

    @staticmethod
    def _bind(source: Path, target: Path, read_only: bool = False) -> None:
        if source.is_dir():
            target.mkdir(parents=True, exist_ok=True)
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.touch()
        run(["mount", "--bind", *(["-o", "bind,ro"] if read_only else []), str(source),
             str(target)])

    @staticmethod
    def _mount_new(kind: str, target: Path, options: str) -> None:
        target.mkdir(parents=True, exist_ok=True)
        run(["mount", "-t", kind, "-o", options, kind, str(target)])

    def share(self, path: Path, read_only: bool = False) -> None:
        """Makes a folder or socket of the machine visible at the same place in the root."""
        assert self.path is not None
        path = path.resolve()
        self._bind(path, self.path / path.relative_to("/"), read_only)

    def share_desktop(self, home: Path, bus_address: str) -> None:
        """Shows the root a test desktop: the X sockets, the session's home, and the bus socket
        where it has a path (an abstract one reaches through the shared network)."""
        self.share(Path("/tmp/.X11-unix"), read_only=True)
        self.share(home)
        bus = dict(part.split("=", 1) for part in bus_address.split(":", 1)[1].split(",")
                   if "=" in part)
        if "path" in bus:
            self.share(Path(bus["path"]))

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
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL)
            time.sleep(0.1 * (attempt + 1))
        for point in mounts_under(path):
            if point in mounts_under(path) and subprocess.run(
                    ["umount", "--recursive", str(point)], capture_output=True).returncode != 0:
                subprocess.run(["umount", "--lazy", "--recursive", str(point)],
                               capture_output=True)
        remove_tree(path, ROOTS)
        if self._lock is not None:
            os.close(self._lock)
            self._lock = None
        self.path = None

    # -- using ----------------------------------------------------------------------------

    def command(self, command: list[str]) -> list[str]:
        """The arguments after `chroot` that run `command` in the root."""
        assert self.path is not None
        return [str(self.path), *command]

    def run(self, command: list[str], env: dict[str, str] | None = None) -> str:
        return run(["chroot", *self.command(command)],
                   env={"PATH": COMMAND_PATH, "LANG": "C.UTF-8", **(env or {})})

    def apt_get(self, arguments: list[str]) -> None:
        """apt-get in the root, retrying dropped connections; its output goes to the log. Runs
        at once share the downloaded packages' folder, and apt locks it: they take turns."""
        with locked(self.cache / f"{self.suite}-archives.lock"), open(self.log, "a") as log:
            result = subprocess.run(
                ["chroot", *self.command(["apt-get", "-o", "Acquire::Retries=3", "--yes", "-q",
                                          *arguments])],
                stdout=log, stderr=subprocess.STDOUT,
                env={"PATH": COMMAND_PATH, "LANG": "C.UTF-8",
                     "DEBIAN_FRONTEND": "noninteractive"})
        if result.returncode != 0:
            raise RootError(f"apt-get {' '.join(arguments)} failed ({result.returncode}); "
                            f"see {self.log}")

    def upgrade(self) -> float:
        """Brings the root to the release's packages of today; gives the seconds it took."""
        started = time.monotonic()
        self.apt_get(["update"])
        self.apt_get(["dist-upgrade"])
        return time.monotonic() - started

    def install(self, deb: Path) -> float:
        """Installs a package file with apt, Recommends included, as a user would; gives the
        seconds it took."""
        assert self.path is not None
        inside = Path("/root") / deb.name
        shutil.copy(deb, self.path / inside.relative_to("/"))
        started = time.monotonic()
        self.apt_get(["install", str(inside)])
        return time.monotonic() - started

    def versions(self, packages: list[str]) -> dict[str, str]:
        """Installed versions of the packages matching these names or patterns."""
        shown = self.run(["dpkg-query", "--show", "--showformat=${db:Status-Abbrev}${Package} "
                          "${Version}\n", *packages])
        return dict(line[3:].split(" ", 1) for line in shown.splitlines()
                    if line.startswith("ii "))

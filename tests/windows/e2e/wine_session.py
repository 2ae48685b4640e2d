"""The throwaway X11 desktop of desktop_session.py with Wine on it: a fresh Wine prefix of the
test's own in the session's temporary home, and Windows programs started in it.

Wine draws each Windows window as an X window, its TrackPopupMenu menus as pop-up menu windows,
and docks the icons of Shell_NotifyIconW in the X tray through its explorer.exe, so the tray's
icons belong to that process rather than to the program."""

from __future__ import annotations

import re
import shutil
import subprocess
import time
from pathlib import Path
from typing import Callable, Iterable, Optional

from desktop_session import DesktopSession, Program, SessionError, wait_until

# No menu entries or file associations written to the Linux desktop, no Mono or Gecko prompts.
DLL_OVERRIDES = "winemenubuilder.exe=d;mscoree=d;mshtml=d"

# Shell_NotifyIconW's first argument.
NOTIFY_MESSAGES = {0: "add", 1: "modify", 2: "delete", 3: "setfocus", 4: "setversion"}
# Wine's relay trace: "<thread>:Call dll.Function(args) ret=..." and
# "<thread>:Ret  dll.Function() retval=... ret=...".
RELAY_CALL = re.compile(r"([0-9a-f]+):Call shell32\.Shell_NotifyIconW\(([0-9a-f]+),")
RELAY_RET = re.compile(r"([0-9a-f]+):Ret  shell32\.Shell_NotifyIconW\(\) retval=([0-9a-f]+)")


def tray_calls(stderr: str) -> list[tuple[str, bool]]:
    """The program's Shell_NotifyIconW calls in the relay trace of `stderr`, in order: each as
    its message and whether it succeeded."""
    calls: list[tuple[str, bool]] = []
    pending: dict[str, str] = {}
    for line in stderr.splitlines():
        if (call := RELAY_CALL.search(line)):
            pending[call[1]] = NOTIFY_MESSAGES.get(int(call[2], 16), call[2])
        elif (ret := RELAY_RET.search(line)) and ret[1] in pending:
            calls.append((pending.pop(ret[1]), int(ret[2], 16) != 0))
    return calls


def icons_left_shown(calls: list[tuple[str, bool]]) -> int:
    """How many icons the calls leave in the notification area: each window has one icon, so
    every successful add puts one in and every successful delete takes one out."""
    return sum(1 for message, ok in calls if ok and message == "add") - sum(
        1 for message, ok in calls if ok and message == "delete")


class WineDesktop(DesktopSession):
    def start(self) -> None:
        super().start()
        self.env.update({
            "WINEPREFIX": str(self.home / "wine"),
            "WINEDLLOVERRIDES": DLL_OVERRIDES,
            "WINEDEBUG": "-all",
            "WINEARCH": "win64",
        })
        result = subprocess.run(["wineboot", "-i"], env=self.env, capture_output=True,
                                text=True, timeout=120)
        if result.returncode != 0:
            raise SessionError(f"wineboot -i failed: {result.stderr.strip()}")
        # wineboot returns while the prefix's services still settle; the server's exit ends them.
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120)

    def trace_tray_calls(self) -> dict[str, str]:
        """Makes Wine trace every Shell_NotifyIconW call of the programs started with the
        environment given back (read them with tray_calls). Wine takes a dead process's icons
        out of its notification area by itself, so only the program's own calls show whether
        it took them out."""
        result = subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Debug", "/v",
                                 "RelayInclude", "/t", "REG_SZ", "/d",
                                 "shell32.Shell_NotifyIconW", "/f"],
                                env=self.env, capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise SessionError(f"the relay trace could not be set up: {result.stderr.strip()}")
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120)
        return {"WINEDEBUG": "-all,+relay"}

    def start_windows_program(self, path: str | Path, args: Iterable[str] = (),
                              env: Optional[dict[str, str]] = None) -> Program:
        return self.start_program("wine", [str(path), *args], env=env)

    def start_beside_loader(self, program: str | Path, loader: str | Path, folder: str,
                            env: Optional[dict[str, str]] = None) -> Program:
        """vornika.exe with a WebView2Loader.dll beside it, in a folder of its own under the
        session's home, as in the shipped folder."""
        place = self.home / folder
        place.mkdir()
        shutil.copy(program, place / "vornika.exe")
        shutil.copy(loader, place / "WebView2Loader.dll")
        return self.start_windows_program(place / "vornika.exe", env=env)

    def answer_dialog(self, title: str, pid: int, key: str) -> None:
        """Waits for the program's dialog titled `title`, brings it in front and closes it with
        `key`. While dialogs come and go, wmctrl may fail with BadWindow for a window that went as
        it listed them: the list is then read again."""
        def titled() -> Optional[list[int]]:
            try:
                return self.windows(title, pid=pid)
            except SessionError as error:
                if "BadWindow" not in str(error):
                    raise
                return None
        dialog = wait_until(lambda: (titled() or [None])[0], 60, f"a window titled {title!r}")
        self.x(["xdotool", "windowactivate", "--sync", str(dialog)])
        wait_until(lambda: self.active_window() == dialog, 10, f"{title!r} in front")
        self.key(key)
        wait_until(lambda: titled() == [], 10, f"{title!r} to close")

    def watch_tray_docking(self) -> Callable[[], bool]:
        """From now on, records each icon the tray takes in: trayer makes a socket window in its
        panel for every icon docked. Gives a function that says whether one was docked, which
        still holds after the icon has gone again."""
        panel = self.tray_window()
        if panel is None:
            raise SessionError("no tray to watch")
        log = self.artifacts / f"{self.name}-tray-events.txt"
        with open(log, "w") as output:
            self._spawn(["stdbuf", "-oL", "xev", "-id", str(panel), "-event", "substructure"],
                        "xev", stdout=output, stderr=subprocess.DEVNULL)
        wait_until(log.exists, 5, "the tray's event log")
        time.sleep(0.5)  # xev selects its events once it has started
        return lambda: "CreateNotify event" in log.read_text(errors="replace")

    def stop(self) -> None:
        if self._home is not None and "WINEPREFIX" in self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=30)
        super().stop()

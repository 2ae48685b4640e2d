"""A WineDesktop's Wine prefix with what installing asks of it: msiexec, the registry and the
paths on both sides."""

from __future__ import annotations

import re
import subprocess
import tempfile
from pathlib import Path

from wine_session import WineDesktop

UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"


class WinePrefix:
    """The Wine prefix of a WineDesktop, with what installing asks of it: msiexec, the registry
    and the paths on both sides."""

    def __init__(self, desktop: WineDesktop):
        self.env = desktop.env
        self.path = Path(desktop.env["WINEPREFIX"])
        self.log_dir = desktop.artifacts
        self.runs = 0
        # One server for the whole test: a server that starts anew for every command would cost
        # seconds each time. The desktop's stop ends it. A server that the prefix's last program
        # still keeps alive for a few seconds cannot be made persistent, so it is let go first.
        subprocess.run(["wineserver", "--wait"], env=self.env, timeout=60)
        subprocess.run(["wineserver", "--persistent"], env=self.env, check=True, timeout=30)

    def stop(self) -> None:
        """Ends every process of the prefix and its server, which then writes the registry."""
        subprocess.run(["wineserver", "--kill"], env=self.env, timeout=30)
        subprocess.run(["wineserver", "--wait"], env=self.env, timeout=60)

    def wine(self, args: list[str], timeout: float = 90) -> subprocess.CompletedProcess:
        # Files, not pipes: the prefix's background processes, which the first command starts,
        # inherit its output and live as long as the server, so a pipe would never close.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run(["wine", *args], env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=err, timeout=timeout)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(
                result.args, result.returncode, out.read().decode(errors="replace"),
                err.read().decode(errors="replace"))

    def msiexec(self, *args: str) -> tuple[int, str]:
        """msiexec's exit status, cut as Linux sees it, and its verbose log."""
        self.runs += 1
        log = self.log_dir / f"msiexec-{self.runs}.log"
        result = self.wine(["msiexec", *args, "/l*v", self.windows_path(log)])
        text = log.read_bytes().decode("utf-8", errors="ignore") if log.exists() else ""
        return result.returncode, text

    def install(self, msi: str, *properties: str) -> tuple[int, str]:
        return self.msiexec("/i", self.windows_path(Path(msi)), "/qn", *properties)

    @staticmethod
    def windows_path(path: Path) -> str:
        return "Z:" + str(path).replace("/", "\\")

    def unix_path(self, windows: str) -> Path:
        drive, rest = windows[0].lower(), windows[2:].replace("\\", "/").lstrip("/")
        return self.path / "dosdevices" / f"{drive}:" / rest

    def expand(self, text: str) -> str:
        """Environment variables of `text` as the prefix's programs see them."""
        result = self.wine(["cmd", "/c", "echo", text])
        return result.stdout.strip()

    def reg(self, *args: str) -> None:
        result = self.wine(["reg", *args])
        if result.returncode != 0:
            raise AssertionError(f"reg {' '.join(args)}: {result.stdout}{result.stderr}")

    def registry_keys(self, root: str) -> dict[str, dict[str, str]]:
        """Every key under `root` with its values, as `reg query /s` lists them."""
        result = self.wine(["reg", "query", root, "/s"])
        keys: dict[str, dict[str, str]] = {}
        current = None
        for line in result.stdout.splitlines():
            if line.startswith("HKEY_"):
                current = keys.setdefault(line.strip(), {})
            elif current is not None and line.startswith("    "):
                name, _, value = line.strip().partition("    ")
                kind, _, data = value.strip().partition("    ")
                current[name] = data.strip() if kind != "REG_DWORD" else str(int(data, 16))
        return keys

    def product_entries(self) -> dict[str, dict[str, str]]:
        """Vornika's entries in the list of installed programs, by product code, with the values
        of both hives together."""
        entries: dict[str, dict[str, str]] = {}
        for root in (rf"HKLM\{UNINSTALL}", rf"HKCU\{UNINSTALL}"):
            for key, values in self.registry_keys(root).items():
                code = key.rsplit("\\", 1)[-1]
                if re.fullmatch(r"\{[0-9A-F-]{36}\}", code):
                    entries.setdefault(code, {}).update(values)
        return {code: values for code, values in entries.items()
                if values.get("DisplayName") == "Vornika"}

    def registry_text(self) -> str:
        """Both hives as the server writes them; the prefix is stopped for it."""
        self.stop()
        return "".join((self.path / hive).read_text(errors="replace")
                       for hive in ("user.reg", "system.reg"))

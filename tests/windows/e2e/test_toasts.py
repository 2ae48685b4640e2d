"""The toast of a completed countdown under Wine, which has no toast service: a stand-in service
(toast_service_stand_in.cpp), registered in the test's prefix for the classes a toast needs,
records what the program asks of it. The WinRT calls behind it are always the program's own. The
page that sends the notify request is the scripted one (scripted_web_engine.cpp), where a test
chooses the toast's text, or, for the installed program, the stand-in WebView2 runtime's
(webview2_standin/) in place of the shipped loader.

The stand-in says "shown" only when a Start-menu shortcut in the prefix carries the notifier's
AppUserModelID, as Windows requires of a desktop program; the test reads the shortcuts and hands
their IDs over. Otherwise it records "not-shown", with the toast it was given. It also counts its
live objects and records what is left when it is let go.

What this cannot show is what only Windows can: the toast on the screen, Focus Assist holding it
back, its entry in the Action Center, and whether Windows takes an ID a shortcut implies by its
target (as the development identity's PowerShell one) rather than carries."""

import json
import os
import shutil
import subprocess
import sys
import time
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder clean
here = Path(__file__).resolve().parent
sys.path.insert(0, str(here.parents[1] / "e2e"))
sys.path.insert(0, str(here.parent / "installer"))

from desktop_session import wait_until  # noqa: E402
from shell_link_reader import APP_USER_MODEL, read_link  # noqa: E402
from standin_log import check_rules_held, standin_options  # noqa: E402
from wine_prefix import WinePrefix  # noqa: E402
from wine_session import WineDesktop  # noqa: E402

OPTIONS = None
CLASSES = ["Windows.UI.Notifications.ToastNotificationManager",
           "Windows.UI.Notifications.ToastNotification",
           "Windows.Data.Xml.Dom.XmlDocument"]
POWERSHELL = r"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\WindowsPowerShell\v1.0\powershell.exe"
APP_ID = "com.vornika.app"
TITLE = "Time's up!"
BODY = "Congrats on completing a session! \U0001F389"


class ToastTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = WineDesktop(OPTIONS.artifacts, name="windows-toasts")
        cls.desktop.start()
        # Wine's drive Z: is the machine's root.
        dll = "Z:" + str(Path(os.environ["VORNIKA_TOAST_SERVICE"]).resolve())
        lines = ["Windows Registry Editor Version 5.00", ""]
        for name in CLASSES:
            lines += [rf"[HKEY_LOCAL_MACHINE\Software\Microsoft\WindowsRuntime"
                      rf"\ActivatableClassId\{name}]",
                      '"DllPath"=' + json.dumps(dll.replace("/", "\\")),
                      '"ActivationType"=dword:00000000',
                      '"Threading"=dword:00000000', ""]
        registry = cls.desktop.home / "toast-service.reg"
        registry.write_text("\r\n".join(lines))
        result = subprocess.run(["wine", "reg", "import", "Z:" + str(registry)],
                                env=cls.desktop.env, capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise AssertionError(f"the stand-in could not be registered: {result.stderr}")
        subprocess.run(["wineserver", "-w"], env=cls.desktop.env, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def watch_record(self, name):
        """The stand-in's environment for a run: its record, and the AppUserModelIDs the prefix's
        Start-menu shortcuts carry now, read with the installer test's .lnk reader."""
        self.record_path = self.desktop.home / f"{name}-toasts.jsonl"
        shortcuts = self.desktop.home / f"{name}-shortcuts.txt"
        drive = Path(self.desktop.env["WINEPREFIX"]) / "drive_c"
        lines = []
        for folder in [*drive.glob("users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"),
                       drive / "ProgramData/Microsoft/Windows/Start Menu/Programs"]:
            for link in sorted(folder.rglob("*.lnk")):
                found = read_link(link.read_bytes()).properties.get((APP_USER_MODEL, 5))
                if found:
                    lines.append(f"{found}\t{link.relative_to(drive)}\n")
        shortcuts.write_text("".join(lines))
        return {"VORNIKA_TOAST_RECORD": "Z:" + str(self.record_path),
                "VORNIKA_TOAST_SHORTCUTS": "Z:" + str(shortcuts)}

    def start(self, folder, build_tree, env=None):
        """The program copied into `folder` (beside a build tree's CMakeCache.txt, or not),
        started with the stand-in's record at a file of its own."""
        place = self.desktop.home / folder
        place.mkdir()
        shutil.copy(OPTIONS.program, place / "vornika.exe")
        if build_tree:
            (place / "CMakeCache.txt").write_text("# a build tree\n")
        program = self.desktop.start_windows_program(
            place / "vornika.exe", env={**self.watch_record(folder), **(env or {})})
        self.addCleanup(program.stop)
        return program

    def record(self):
        if not self.record_path.exists():
            return []
        return [json.loads(line) for line in self.record_path.read_text().splitlines()]

    def events(self, kind):
        return [entry["value"] for entry in self.record() if entry["event"] == kind]

    def close_and_count(self, program):
        """Closes the program's window and checks that it ended well, that nothing broke the
        stand-in's rules, and that every object of the stand-in was released once it was let go.
        The scripted page's dialogs come first: a modal one would hold the window open."""
        self.desktop.answer_dialog("Timer", program.pid, "Return")
        self.desktop.answer_dialog("Invalid Timer", program.pid, "Escape")
        wait_until(lambda: "scripted-page: reply foreign-page " in program.stderr(), 60,
                   "the scripted page's last reply")
        window = self.desktop.find_window("Vornika", pid=program.pid, timeout=30)
        self.desktop.close_window(window)
        self.assertEqual(program.wait(timeout=30), 0, program.stderr())
        self.assertEqual(self.events("violation"), [])
        unloads = self.events("unload")
        self.assertTrue(unloads, self.record())
        self.assertEqual(unloads[-1], "0", "objects still alive when the service was let go")

    def notify_reply(self, program):
        return wait_until(lambda: next((line for line in program.stderr().splitlines()
                                        if line.startswith("scripted-page: reply notify ")),
                                       None), 60, "the notify reply")

    def assert_toast(self, xml, title, body):
        """The toast's document: the title, then the body, as its two texts; silent and
        short."""
        toast = ElementTree.fromstring(xml)
        self.assertEqual(toast.tag, "toast")
        self.assertEqual(toast.get("duration"), "short")
        bindings = toast.findall("visual/binding")
        self.assertEqual(len(bindings), 1, xml)
        self.assertEqual(bindings[0].get("template"), "ToastGeneric")
        self.assertEqual([text.text for text in bindings[0].findall("text")], [title, body])
        self.assertEqual([audio.get("silent") for audio in toast.findall("audio")], ["true"])
        self.assertEqual([child.tag for child in toast], ["visual", "audio"])

    def test_a_build_tree_copy_raises_its_toast_under_the_development_identity(self):
        # The prefix has no PowerShell shortcut: Windows would show it, the stand-in cannot say so.
        program = self.start("build-tree", build_tree=True)
        self.assertEqual(self.notify_reply(program), "scripted-page: reply notify 200 null")
        given = wait_until(lambda: self.events("not-shown"), 60, "the toast handed over")
        self.assertEqual(self.events("violation"), [])
        self.assertEqual(self.events("notifier"), [POWERSHELL])
        self.assertEqual(self.events("notifier-without-id"), [])
        self.assertEqual(self.events("no-shortcut"), [POWERSHELL])
        self.assertEqual(len(given), 1)
        self.assert_toast(given[0], TITLE, BODY)
        self.close_and_count(program)

    def test_a_copy_elsewhere_escapes_markup_and_is_not_shown_without_a_shortcut(self):
        # <, &, quotes, a carriage return (the one C0 character besides tab and line feed that
        # a request may hold) and U+FFFF, which XML cannot carry and which is dropped.
        title = "<b>\"Tom\" & 'Jerry'</b>"
        body = "one\rtwo\tthree\uffff end"
        program = self.start("elsewhere", build_tree=False, env={
            "VORNIKA_TOAST_SHOW_DELAY_MS": "5000",
            "VORNIKA_SCRIPTED_NOTIFY_OPTIONS": json.dumps({"title": title, "body": body})})
        self.assertEqual(self.notify_reply(program), "scripted-page: reply notify 200 null")
        answered = time.monotonic()
        # Answered at once: Show was still holding the toast when the reply came.
        wait_until(lambda: self.events("show-waits"), 60, "Show to be called")
        self.assertEqual(self.events("not-shown"), [], "the reply waited for Show")
        given = wait_until(lambda: self.events("not-shown"), 60, "the toast handed over")
        self.assertGreater(time.monotonic() - answered, 1)
        self.assertEqual(self.events("violation"), [])
        self.assertEqual(self.events("notifier"), [APP_ID])
        # No shortcut in this prefix carries the ID: nothing would come on screen.
        self.assertEqual(self.events("shown"), [])
        self.assertEqual(self.events("no-shortcut"), [APP_ID])
        self.assert_toast(given[0], title, body.replace("\uffff", ""))
        self.close_and_count(program)

    def test_the_installed_program_raises_its_toast_under_its_own_identity(self):
        # Installed as a user would, but with no WebView2 runtime to find: the stand-in's loader
        # then takes the shipped one's place in the installed folder.
        prefix = WinePrefix(self.desktop)
        status, log = prefix.install(str(OPTIONS.msi), "SKIPWEBVIEW2CHECK=1")
        self.assertEqual(status, 0, log[-3000:])
        start_menu = prefix.unix_path(prefix.expand("%APPDATA%")) / "Microsoft/Windows/Start Menu"
        link = read_link((start_menu / "Programs/Vornika.lnk").read_bytes())
        self.assertEqual(link.properties.get((APP_USER_MODEL, 5)), APP_ID)
        target = prefix.expand(link.environment_target)
        shutil.copy(OPTIONS.standin, prefix.unix_path(target).parent / "WebView2Loader.dll")

        program = self.desktop.start_windows_program(
            target, env={"STANDIN_RUN": "session", **self.watch_record("installed")})
        self.addCleanup(program.stop)
        window = self.desktop.find_window("Vornika", pid=program.pid, timeout=90)
        # The stand-in's session asks for the completion dialog and the empty-start warning.
        self.desktop.answer_dialog("Timer", program.pid, "Return")
        self.desktop.answer_dialog("Invalid Timer", program.pid, "Escape")
        wait_until(lambda: "webview2-standin: session done\n" in program.stderr(), 60,
                   "the stand-in's session")
        # The installer's shortcut carries the ID: the one case here a user would see the toast.
        shown = wait_until(lambda: self.events("shown"), 60, "the toast shown")
        self.assertEqual(self.events("not-shown"), [])
        self.desktop.close_window(window)
        self.assertEqual(program.wait(timeout=30), 0, program.stderr())
        check_rules_held(self, program.stderr())
        self.assertEqual(self.events("violation"), [])
        self.assertEqual(self.events("notifier"), [APP_ID])
        self.assert_toast(shown[0], TITLE, BODY)
        self.assertEqual(self.events("unload")[-1:], ["0"], self.record())


if __name__ == "__main__":
    OPTIONS = standin_options(sys.argv)
    unittest.main()

"""The toast of a completed countdown under Wine, which has no toast service: a stand-in service
(toast_service_stand_in.cpp), registered in the test's prefix for the classes a toast needs,
records what the program asks of it. The program is the scripted one (scripted_web_engine.cpp),
whose page sends the interface's notify request; the WinRT calls behind it are the program's own.

What this cannot show is what only Windows can: the toast on the screen, Focus Assist holding it
back, its entry in the Action Center."""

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
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "e2e"))

from desktop_session import test_main, wait_until  # noqa: E402
from wine_session import WineDesktop  # noqa: E402

OPTIONS = None
CLASSES = ["Windows.UI.Notifications.ToastNotificationManager",
           "Windows.UI.Notifications.ToastNotification",
           "Windows.Data.Xml.Dom.XmlDocument"]
POWERSHELL = r"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\WindowsPowerShell\v1.0\powershell.exe"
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

    def start(self, folder, build_tree, env=None):
        """The program copied into `folder` (beside a build tree's CMakeCache.txt, or not),
        started with the stand-in's record at a file of its own."""
        place = self.desktop.home / folder
        place.mkdir()
        shutil.copy(OPTIONS.program, place / "vornika.exe")
        if build_tree:
            (place / "CMakeCache.txt").write_text("# a build tree\n")
        self.record_path = self.desktop.home / f"{folder}-toasts.jsonl"
        program = self.desktop.start_windows_program(place / "vornika.exe", env={
            "VORNIKA_TOAST_RECORD": "Z:" + str(self.record_path), **(env or {})})
        self.addCleanup(program.stop)
        return program

    def record(self):
        if not self.record_path.exists():
            return []
        return [json.loads(line) for line in self.record_path.read_text().splitlines()]

    def events(self, kind):
        return [entry["value"] for entry in self.record() if entry["event"] == kind]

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
        program = self.start("build-tree", build_tree=True)
        self.assertEqual(self.notify_reply(program), "scripted-page: reply notify 200 null")
        shown = wait_until(lambda: self.events("shown"), 60, "the toast shown")
        self.assertEqual(self.events("violation"), [])
        self.assertEqual(self.events("notifier"), [POWERSHELL])
        self.assertEqual(self.events("notifier-without-id"), [])
        self.assertEqual(len(shown), 1)
        self.assert_toast(shown[0], TITLE, BODY)

    def test_an_installed_copy_escapes_markup_and_answers_while_show_takes_5_s(self):
        # <, &, quotes, a carriage return (the one C0 character besides tab and line feed that
        # a request may hold) and U+FFFF, which XML cannot carry and which is dropped.
        title = "<b>\"Tom\" & 'Jerry'</b>"
        body = "one\rtwo\tthree\uffff end"
        program = self.start("installed", build_tree=False, env={
            "VORNIKA_TOAST_SHOW_DELAY_MS": "5000",
            "VORNIKA_SCRIPTED_NOTIFY_OPTIONS": json.dumps({"title": title, "body": body})})
        self.assertEqual(self.notify_reply(program), "scripted-page: reply notify 200 null")
        answered = time.monotonic()
        # Answered at once: Show was still holding the toast when the reply came.
        wait_until(lambda: self.events("show-waits"), 60, "Show to be called")
        self.assertEqual(self.events("shown"), [], "the reply waited for Show")
        shown = wait_until(lambda: self.events("shown"), 60, "the toast shown")
        self.assertGreater(time.monotonic() - answered, 1)
        self.assertEqual(self.events("violation"), [])
        self.assertEqual(self.events("notifier"), ["com.vornika.app"])
        self.assert_toast(shown[0], title, body.replace("\uffff", ""))


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

"""What a screen reader finds in the real program's window, read over AT-SPI from the web
view's own accessibility tree: each control by role and name, the screen as the main landmark
with the program's name as its heading, the focus order, and the read-out as a named timer whose
value can be read while a countdown runs."""

import re
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from desktop_session import DesktopSession, sanitizer_reports, test_main, wait_until

OPTIONS = None
BLANK_SPOT = (40, 20)  # client coordinates above the screen column: no control there
CONTROLS = ["Hours", "Minutes", "Seconds", "Set time", "Start", "Reset"]


def nodes(tree: list[dict]):
    """Every node of the trees, depth first, in document order."""
    stack = list(reversed(tree))
    while stack:
        node = stack.pop()
        yield node
        stack.extend(reversed(node["children"]))


def document(tree: list[dict]) -> list[dict]:
    """The nodes of the web view's document, without the drop-downs' entries."""
    page = next((n for n in nodes(tree) if n["role"] == "document web"), None)
    if page is None:
        return []
    return [n for n in nodes([page]) if n["role"] not in ("menu", "menu item")]


def by_role(tree: list[dict], role: str) -> list[dict]:
    return [n for n in document(tree) if n["role"] == role]


class AccessibilityTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1],
                                      accessibility=True)
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        self.program = self.desktop.start_program(OPTIONS.program)
        self.window = self.desktop.find_window("Vornika", pid=self.program.pid)

    def tearDown(self):
        self.assertEqual(sanitizer_reports(self.program.stderr()), [])

    def tree(self) -> list[dict]:
        return self.desktop.accessible_tree(self.program.pid)

    def timer(self) -> dict:
        [timer] = by_role(self.tree(), "timer")
        return timer

    def test_controls_focus_order_and_the_read_out_as_a_screen_reader_finds_them(self):
        desktop = self.desktop
        tree = wait_until(lambda: (lambda t: t if by_role(t, "timer") else None)(self.tree()),
                          30, "the page's accessibility tree with its timer")

        with self.subTest("controls by role and name"):
            self.assertEqual([n["name"] for n in by_role(tree, "combo box")], CONTROLS[:3])
            self.assertEqual([n["name"] for n in by_role(tree, "push button")], CONTROLS[3:])
            focusable = [n["name"] for n in document(tree)[1:] if "focusable" in n["states"]]
            self.assertEqual(focusable, CONTROLS)  # the read-out and the icon take no focus
            timer = self.timer()
            self.assertEqual((timer["name"], timer["text"]), ("Time left", "00:00:00"))
            # Not a live region: the ticks are not announced, the value is read on demand.
            for key in ("live", "container-live"):
                self.assertIn(timer["attributes"].get(key, "off"), ("off",), key)

        with self.subTest("the screen column as the main landmark, under the program's name"):
            [landmark] = [n for n in document(tree) if n["role"] == "landmark"]
            self.assertEqual(landmark["attributes"].get("xml-roles"), "main")
            within = list(nodes([landmark]))
            for role in ("combo box", "push button", "timer"):
                self.assertEqual([n["name"] for n in within if n["role"] == role],
                                 [n["name"] for n in by_role(tree, role)], role)
            [heading] = by_role(tree, "heading")
            self.assertEqual((heading["name"], heading["attributes"].get("level")), ("Vornika", "1"))
            self.assertIn(heading, within)

        with self.subTest("focus order"):
            x, y, _, _ = desktop.client_geometry(self.window)
            desktop.click(x + BLANK_SPOT[0], y + BLANK_SPOT[1])
            order = []

            def moved():
                # The document itself also reads "focused"; the control within it is wanted.
                now = next((n["name"] for n in document(self.tree())[1:]
                            if "focused" in n["states"]), None)
                return now if now and (not order or now != order[-1]) else None

            for _ in CONTROLS:
                desktop.key("Tab")
                order.append(wait_until(moved, 10, "the focus to move"))
            self.assertEqual(order, CONTROLS)

        # 1 hour and 5 minutes, picked with the keyboard; then "Set time" and "Start".
        desktop.click(x + BLANK_SPOT[0], y + BLANK_SPOT[1])
        desktop.key("Tab", "1", "Tab", "5", "Tab", "Tab", "Return", "Tab", "Return")
        with self.subTest("drop-downs keep their names whatever they show"):
            def running():
                tree = self.tree()
                buttons = [n["name"] for n in by_role(tree, "push button")]
                return tree if "Pause" in buttons else None
            tree = wait_until(running, 10, "the countdown to run")
            combos = by_role(tree, "combo box")
            self.assertEqual([n["name"] for n in combos], CONTROLS[:3])
            chosen = [next((e["name"] for e in nodes([c]) if e["role"] == "menu item"
                            and "selected" in e["states"]), None) for c in combos]
            self.assertEqual(chosen, ["1", "5", "Seconds"])

        with self.subTest("the read-out's value while the countdown runs"):
            first = self.timer()
            time.sleep(2.2)
            second = self.timer()
            for reading in (first, second):
                self.assertEqual(reading["name"], "Time left")
                self.assertRegex(reading["text"], r"^01:0[45]:\d\d$")
            seconds = [int(h) * 3600 + int(m) * 60 + int(s) for h, m, s in
                       (re.match(r"(\d\d):(\d\d):(\d\d)", r["text"]).groups()
                        for r in (first, second))]
            self.assertLess(seconds[1], seconds[0])


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()

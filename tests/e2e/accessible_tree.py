"""Prints, as JSON, the accessibility tree that a program exposes over AT-SPI: what a screen
reader finds. Run inside a desktop session (its DISPLAY and D-Bus session bus):

    python3 accessible_tree.py PID

Each node: role, name, description, states, text (for nodes with text), attributes and children.
Nodes that belong to another process (the web view's) are followed like any others."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

MAX_DEPTH = 60


def text_of(node: Atspi.Accessible):
    if "Text" not in node.get_interfaces():
        return None
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def describe(node: Atspi.Accessible, depth: int = 0) -> dict:
    states = node.get_state_set()
    entry = {
        "role": node.get_role_name(),
        "name": node.get_name(),
        "description": node.get_description(),
        "states": sorted(s.value_nick for s in states.get_states()),
        "text": text_of(node),
        "attributes": dict(node.get_attributes() or {}),
        "children": [],
    }
    if depth < MAX_DEPTH:
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child is not None:
                entry["children"].append(describe(child, depth + 1))
    return entry


def main() -> int:
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    apps = []
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        try:
            if app is not None and app.get_process_id() == pid:
                apps.append(describe(app))
        except GLib.Error:
            continue  # an application that left the bus while it was listed
    json.dump(apps, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())

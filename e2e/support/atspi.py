"""Prints the accessible objects of a running application that are showing,
one JSON object a line: role, name, description, text, states and screen
extents. The end-to-end
tests read native menus and the header bar through it, as a screen reader
would. Usage: python3 atspi.py APP_NAME"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    try:
        states = node.get_state_set()
        showing = states.contains(Atspi.StateType.SHOWING)
    except Exception:
        return
    if showing:
        try:
            box = node.get_extents(Atspi.CoordType.SCREEN)
            extents = [box.x, box.y, box.width, box.height]
        except Exception:
            extents = None
        try:
            description = node.get_description() or ""
        except Exception:
            description = ""
        text = ""
        try:
            if node.get_text_iface() is not None:
                text = Atspi.Text.get_text(node, 0, -1) or ""
        except Exception:
            pass
        print(json.dumps({
            "role": node.get_role_name(),
            "name": node.get_name() or "",
            "description": description,
            "text": text,
            "checked": states.contains(Atspi.StateType.CHECKED),
            "editable": states.contains(Atspi.StateType.EDITABLE),
            "focused": states.contains(Atspi.StateType.FOCUSED),
            "extents": extents,
        }))
    for i in range(node.get_child_count()):
        try:
            walk(node.get_child_at_index(i), depth + 1)
        except Exception:
            pass


def main():
    app_name = sys.argv[1]
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == app_name:
            walk(app)


main()

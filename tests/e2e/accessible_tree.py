#!/usr/bin/python3
"""One screen of the running client as a screen reader reads it over AT-SPI.

Usage: accessible_tree.py SCREEN TRANSLATIONS_JSON

Waits until the screen's expected controls are in the client's accessible
tree, then fails (exit code 1, one line per fault) on any control that a
screen reader offers to focus without a name, or with a role that does not
take the keyboard, and on an expected control missing or in another role.
"""

import json
import sys
import time

import pyatspi

# Roles of controls that take the keyboard. A focusable item of any other
# role (a panel, a label, a scroll bar) is a stop where a screen reader user
# can do nothing.
INTERACTIVE_ROLES = {
    "check box", "combo box", "entry", "link", "list", "list item", "menu item", "page tab",
    "password text", "push button", "radio button", "slider", "spin button", "text",
    "toggle button", "tree", "tree item",
}

# Per screen: the controls that must be there, as (role, names), the name a
# translation key (or a text shown as it is) and any of them will do.
EXPECTED = {
    "sign-in": [
        ("text", ["phone"]),
        ("push button", ["countryList"]),
        ("password text", ["password"]),
        ("push button", ["showPassword", "hidePassword"]),
        ("link", ["forgotPassword"]),
        ("push button", ["login"]),
    ],
    "home": [
        ("push button", ["bannerContinue"]),
        ("push button", ["freeTrialCourses"]),
        ("push button", ["contactUs"]),
        ("page tab", ["home"]),
        ("page tab", ["notifications"]),
    ],
    "course": [
        ("push button", ["back"]),
        ("tree", ["*"]),
        ("push button", ["playerPause", "playerPlay"]),
        ("slider", ["playerSeek"]),
        ("push button", ["playerMute", "playerUnmute"]),
        ("slider", ["playerVolume"]),
        ("push button", ["playerFullScreen"]),
        ("push button", ["Playback speed *"]),
    ],
}

WAIT_SECONDS = 30


def client():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == "merdiva_edu_app":
            return application
    return None


def shown_nodes(node, found):
    """Every node that is on screen, as (role, name, focusable)."""
    try:
        node.clearCache()
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            return found
        found.append((node.getRoleName(), node.name or "",
                      states.contains(pyatspi.STATE_FOCUSABLE)))
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                shown_nodes(child, found)
    except Exception:  # a node that went away while it was read
        pass
    return found


def matches(pattern, name):
    if pattern.endswith("*"):
        return name.startswith(pattern[:-1])
    return name == pattern


def faults(screen, texts):
    application = client()
    if application is None:
        return ["the client is not on the accessibility bus"]
    nodes = []
    for index in range(application.childCount):
        window = application.getChildAtIndex(index)
        if window is not None:
            shown_nodes(window, nodes)
    found = []
    for role, name, focusable in nodes:
        if not focusable:
            continue
        if not name.strip():
            found.append(f"a {role} that takes the focus has no name")
        elif role not in INTERACTIVE_ROLES:
            found.append(f"'{name}' takes the focus as a {role}")
    for role, keys in EXPECTED[screen]:
        names = [texts.get(key, key) for key in keys]
        if not any(r == role and any(matches(n, name) for n in names) for r, name, _ in nodes):
            other = [f"{r} '{name}'" for r, name, _ in nodes if any(matches(n, name) for n in names)]
            found.append(f"no {role} named {' or '.join(repr(n) for n in names)}"
                         + (f" (there is {', '.join(other)})" if other else ""))
    return found


def main():
    screen, translations = sys.argv[1], sys.argv[2]
    with open(translations, encoding="utf-8") as file:
        texts = json.load(file)
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        found = faults(screen, texts)
        # An expected control may still be on its way (a page sliding in, a
        # lesson loading); a fault of a control that is there stays a fault.
        if not found or time.monotonic() > deadline:
            break
        time.sleep(0.5)
    for fault in found:
        print(f"accessible_tree: {screen}: {fault}", file=sys.stderr)
    if not found:
        print(f"accessible_tree: {screen}: every focusable control is named and in its role")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

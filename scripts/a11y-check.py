#!/usr/bin/env python3
"""What a screen reader finds in one of the program's windows, through AT-SPI.

    python3 scripts/a11y-check.py PID TITLE [--expect ROLE=NAME ...]
                                  [--description REGEX] [--seconds N]

Finds the window whose name matches TITLE (a regular expression, whole
match) among the windows of the program with process id PID on the
accessibility bus of the session bus in DBUS_SESSION_BUS_ADDRESS. Every
focusable control in it, the window itself included, must have a non-empty
name and a role a screen reader can announce; each --expect names a focusable
control that must be there with a role and a name that ROLE and NAME
(regular expressions; AT-SPI's role names, e.g. "push button") match whole; --description is matched (search) against the
window's own description. The tree is read again until all holds or N seconds
(default 10) have passed; then the problems are printed and the status is 1.
"""

import argparse
import re
import sys
import time

import pyatspi

# Roles that say nothing about what a control does.
MUTE_ROLES = {"unknown", "invalid", "filler", "redundant object", "panel"}


def program(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def walk(node, depth=0):
    yield node
    if depth > 12:
        return
    try:
        count = node.childCount
    except Exception:
        return
    # A grid's cells are its children; a list's entries are too (few here).
    for i in range(min(count, 400)):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1)


def look(pid, title, expects, description):
    app = program(pid)
    if app is None:
        return ["no application with process id %d on the accessibility bus" % pid], 0
    windows = []
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and re.fullmatch(title, (w.name or "").rstrip()):
            windows.append(w)
    if not windows:
        names = [app.getChildAtIndex(i).name for i in range(app.childCount)]
        return ["no window named %r among %r" % (title, names)], 0
    problems = []
    found = set()
    checked = 0
    for w in windows:
        if description and not re.search(description, w.description or ""):
            problems.append("window %r: description %r does not match %r"
                            % (w.name, w.description, description))
        for node in walk(w):
            try:
                state = node.getState()
                focusable = state.contains(pyatspi.STATE_FOCUSABLE)
                role = node.getRoleName()
                name = node.name or ""
            except Exception:
                continue
            if not focusable:
                continue
            checked += 1
            where = "%s %r in %r" % (role, name, w.name)
            if not name.strip():
                problems.append("%s: no name" % where)
            if role in MUTE_ROLES:
                problems.append("%s: role says nothing" % where)
            if "&" in name:
                problems.append("%s: the name keeps the mnemonic's &" % where)
            found.add((role, name))
    for role, name in expects:
        if not any(re.fullmatch(role, r) and re.fullmatch(name, n) for r, n in found):
            near = sorted("%s %r" % (r, n) for r, n in found if re.fullmatch(role, r))
            problems.append("no focusable %s named %r (found: %s)" % (role, name, ", ".join(near)))
    return problems, checked


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pid", type=int)
    parser.add_argument("title")
    parser.add_argument("--expect", action="append", default=[])
    parser.add_argument("--description")
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    expects = [tuple(e.split("=", 1)) for e in args.expect]
    end = time.monotonic() + args.seconds
    while True:
        problems, checked = look(args.pid, args.title, expects, args.description)
        if not problems or time.monotonic() >= end:
            break
        time.sleep(0.3)
    for p in problems:
        print("a11y-check: " + p)
    if problems:
        return 1
    print("a11y-check: %r: %d focusable controls named" % (args.title, checked))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Reads the running console over the desktop accessibility bus, as a screen reader does.

Starts the built application on a demonstration home, finds it on the AT-SPI desktop, finds the
bubble of a staged draft and checks that its accessible description holds the words of a draft
the home staged, keeping the bubble's name and its "Send" action; then opens Settings from the rail and checks that its
switches read as check boxes with their checked state.

    read_draft.py <application> <demonstration home> <drafts folder> <log file>
"""
import glob
import json
import os
import subprocess
import sys
import time

import pyatspi

BUBBLE_NAME = "Staged draft. Press and hold to send."


def fail(message):
    print("read_draft: " + message, file=sys.stderr)
    sys.exit(1)


def find(node, accept, depth=0):
    """The first node below `node` (itself included) for which accept holds, depth first."""
    if node is None or depth > 80:
        return None
    try:
        if accept(node):
            return node
        count = node.childCount
    except Exception:
        return None
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        found = find(child, accept, depth + 1)
        if found is not None:
            return found
    return None


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def main():
    program, home, drafts, log = sys.argv[1:5]
    bodies = []
    for path in glob.glob(os.path.join(drafts, "*.json")):
        with open(path, encoding="utf-8") as f:
            body = json.load(f).get("body") or ""
        if body.strip():
            bodies.append(body)
    if not bodies:
        fail("the demonstration home staged no draft with text in " + drafts)

    env = dict(os.environ)
    env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "LUMARO_HOME": home})
    with open(log, "wb") as out:
        app_process = subprocess.Popen([program], env=env, stdout=out, stderr=subprocess.STDOUT)
    try:
        deadline = time.monotonic() + 90
        app = bubble = None
        while time.monotonic() < deadline and bubble is None:
            if app_process.poll() is not None:
                fail("the application ended early (exit %d); see %s" % (app_process.returncode, log))
            app = app or application(app_process.pid)
            if app is not None:
                bubble = find(app, lambda n: n.name == BUBBLE_NAME and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            if bubble is None:
                time.sleep(0.5)
        if app is None:
            fail("the application never showed on the accessibility desktop")
        if bubble is None:
            fail("no staged draft's bubble named \"%s\" in the application's tree" % BUBBLE_NAME)
        description = bubble.description
        if not any(("Text: " + body) in description for body in bodies):
            fail("the bubble's description \"%s\" holds none of the staged texts %r" % (description, bodies))
        action = bubble.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Send" not in names:
            fail("the bubble offers %r, not Send" % names)
        windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
        print("read_draft: %s, %d windows; the draft reads \"%s\"" % (app.name, len(windows), description))

        # Settings, opened from the rail through its action: its switches read as check boxes with
        # their checked state, not only "on" or "off" in words.
        settings = find(app, lambda n: n.name == "Settings" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if settings is None:
            fail("no Settings button on the rail")
        settings.queryAction().doAction(0)
        deadline = time.monotonic() + 30
        switches = []
        while time.monotonic() < deadline and not switches:
            time.sleep(0.5)
            switches = []
            find(app, lambda n: switches.append(n) if n.description.lower().startswith(("on;", "off;")) else False)
        if not switches:
            fail("no switch found in Settings")
        for switch in switches:
            # The state as the application gives it now, not as a cache kept it.
            switch.clear_cache()
            states = switch.getState()
            on = switch.description.lower().startswith("on;")
            # A check box is checkable by its role (the bridge of Qt 6.4 sends no checkable state).
            checkable = switch.getRole() in (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TOGGLE_BUTTON) \
                or states.contains(pyatspi.STATE_CHECKABLE)
            if not checkable or states.contains(pyatspi.STATE_CHECKED) != on:
                fail("the switch \"%s\" (%s) reads as a %s, checked %s" % (switch.name, switch.description,
                     switch.getRoleName(), states.contains(pyatspi.STATE_CHECKED)))
        print("read_draft: %d switches of Settings read their state" % len(switches))
    finally:
        app_process.terminate()
        try:
            app_process.wait(20)
        except subprocess.TimeoutExpired:
            app_process.kill()
            app_process.wait()


if __name__ == "__main__":
    main()

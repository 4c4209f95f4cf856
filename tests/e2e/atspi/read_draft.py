#!/usr/bin/python3
"""Reads the running console over the desktop accessibility bus, as a screen reader does.

Starts the built application on a demonstration home, finds it on the AT-SPI desktop, finds the
bubble of a staged draft and checks that its accessible description holds the words of a draft
the home staged, keeping the bubble's name and its "Send" action, and that the bubble's words read
as static text through the Text interface; then opens Settings from the rail and checks that its
switches read as check boxes with their checked state. In the first-run window, "Get Started" reads
as unavailable while the terms are not accepted; in EQ, "Generate Report" reads as unavailable while
no conversation is chosen, and the rail's buttons as available. Every static text met gives its
characters through the Text interface.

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
STATIC_ROLES = (pyatspi.ROLE_STATIC, pyatspi.ROLE_LABEL)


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


def find_all(node, accept):
    found = []
    find(node, lambda n: found.append(n) if accept(n) else False)
    return found


def characters(node):
    """The characters of a node's Text interface, or None when it has none."""
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def check_static_texts(root, where):
    """Every static text on screen with a name below root gives characters through its Text interface."""
    texts = find_all(root, lambda n: n.getRole() in STATIC_ROLES and n.name.strip() != ""
                     and n.getState().contains(pyatspi.STATE_SHOWING))
    if not texts:
        fail("no static text in " + where)
    for node in texts:
        chars = characters(node)
        if not chars:
            fail("the static text \"%s\" in %s gives %r through its Text interface" % (node.name, where, chars))
    return texts


def check_unavailable(node, label):
    node.clear_cache()
    states = node.getState()
    if states.contains(pyatspi.STATE_ENABLED) or states.contains(pyatspi.STATE_SENSITIVE):
        fail("\"%s\" is drawn disabled but reads as enabled" % label)
    if not states.contains(pyatspi.STATE_FOCUSABLE):
        fail("\"%s\" is drawn disabled and reads as not focusable, as if it were not there" % label)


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

        # The bubble's words are drawn as a text of their own, which reads its characters. The
        # bubble can reach the tree before the text inside it does, so the text is waited for.
        drawn = []
        deadline = time.monotonic() + 30
        while not drawn and time.monotonic() < deadline:
            drawn = find_all(app, lambda n: n.getRole() in STATIC_ROLES and n.name in bodies)
            if not drawn:
                time.sleep(0.5)
        if not drawn or characters(drawn[0]) != drawn[0].name:
            fail("the staged words read %r through the Text interface" % [characters(n) for n in drawn])
        console_texts = check_static_texts(app, "the console")
        print("read_draft: %d static texts read their characters" % len(console_texts))

        # The first-run window: "Get Started" waits for the terms.
        welcome = None
        deadline = time.monotonic() + 30
        while welcome is None and time.monotonic() < deadline:
            welcome = find(app, lambda n: n.getRole() == pyatspi.ROLE_FRAME and n.name == "Welcome to Zarvo")
            if welcome is None:
                time.sleep(0.5)
        if welcome is None:
            fail("the first-run window never showed")
        start = find(welcome, lambda n: n.name == "Get Started" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if start is None:
            fail("no Get Started button in the first-run window")
        check_unavailable(start, "Get Started")
        check_static_texts(welcome, "the first-run window")
        print("read_draft: Get Started reads unavailable until the terms are accepted")

        # EQ: "Generate Report" waits for a conversation.
        eq = find(app, lambda n: n.name == "EQ" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if eq is None:
            fail("no EQ button on the rail")
        eq.queryAction().doAction(0)
        generate = None
        deadline = time.monotonic() + 30
        while generate is None and time.monotonic() < deadline:
            time.sleep(0.5)
            generate = find(app, lambda n: n.name == "Generate Report" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if generate is None:
            fail("no Generate Report button in EQ")
        check_unavailable(generate, "Generate Report")
        print("read_draft: Generate Report reads unavailable")

        # Settings, opened from the rail through its action: its switches read as check boxes with
        # their checked state, not only "on" or "off" in words.
        settings = find(app, lambda n: n.name == "Settings" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if settings is None:
            fail("no Settings button on the rail")
        settings_states = settings.getState()
        if not (settings_states.contains(pyatspi.STATE_ENABLED) and settings_states.contains(pyatspi.STATE_SENSITIVE)):
            fail("the Settings button of the rail reads as unavailable")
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

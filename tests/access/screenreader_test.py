#!/usr/bin/python3
"""The player as a screen reader hears it, through the desktop's accessibility bus.

Starts its own X server (Xvfb), D-Bus session bus, window manager (openbox)
and the real player on the demo bank with Qt's accessibility bridge on, and
reads the player with the same client library screen readers use (pyatspi):
every kind of answer item has a name and a fitting role and announces each
answer given by keyboard; after every page change the focus is on the page's
first answer item, never on a panel control on the way; a feedback panel
shown by Mark is announced as an alert; the finish's message window is a
dialog closed by Escape. Every process it starts is stopped by its id.

    screenreader_test.py --player KXX --bank Demo.kxb

Exits 0 when every check passes, 1 on a failure, 77 when a tool is missing.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


class Session:
    """The processes of one run, stopped in reverse order by their ids."""

    def __init__(self):
        self.procs = []  # (name, Popen, whole process group)

    def start(self, name, argv, group=False, **kw):
        proc = subprocess.Popen(argv, start_new_session=group, **kw)
        self.procs.append((name, proc, group))
        return proc

    def stop(self):
        for name, proc, group in reversed(self.procs):
            if proc.poll() is not None and not group:
                continue
            try:
                if group:
                    os.killpg(proc.pid, signal.SIGTERM)
                else:
                    proc.terminate()
                proc.wait(timeout=10)
            except ProcessLookupError:
                pass
            except subprocess.TimeoutExpired:
                try:
                    if group:
                        os.killpg(proc.pid, signal.SIGKILL)
                    else:
                        proc.kill()
                except ProcessLookupError:
                    pass
                proc.wait()
            if group:  # what the bus started in its group
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass


def wait_for(predicate, seconds, pump=None):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if pump:
            pump(0.05)
        else:
            time.sleep(0.05)
        value = predicate()
        if value:
            return value
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    parser.add_argument("--bank", required=True)
    args = parser.parse_args()

    for tool in ("Xvfb", "dbus-daemon", "dbus-send", "openbox", "xdotool"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is not installed")
            return SKIP
    try:
        import gi  # noqa: F401  (pyatspi's base)
        import pyatspi  # noqa: F401
    except ImportError:
        print("skipped: python3-pyatspi is not installed")
        return SKIP

    work = tempfile.mkdtemp(prefix="kxaccess-")
    session = Session()
    result = 1
    try:
        result = run(args, work, session)
        return result
    finally:
        session.stop()
        log = os.path.join(work, "player.log")
        if result != 0 and os.path.exists(log):
            with open(log, errors="replace") as out:
                print("---- the player's output ----\n" + out.read()[-6000:])
        shutil.rmtree(work, ignore_errors=True)


def run(args, work, session):
    home = os.path.join(work, "home")
    runtime = os.path.join(work, "run")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ)
    for key in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(key, None)
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), NO_AT_BRIDGE="0")

    # The server picks a free display itself and writes its number once it
    # takes connections: no race with other servers starting at the same time.
    readable, writable = os.pipe()
    session.start("Xvfb", ["Xvfb", "-displayfd", str(writable), "-screen", "0", "1280x1024x24", "-nolisten",
                           "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(writable,))
    os.close(writable)
    with os.fdopen(readable) as numbers:
        number = numbers.readline().strip()
    if not check(number.isdigit(), "the X server came up"):
        return 1
    env["DISPLAY"] = f":{number}"

    bus = session.start("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                        group=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    address = bus.stdout.readline().strip()
    if not check(bool(address), "the session bus came up"):
        return 1
    env["DBUS_SESSION_BUS_ADDRESS"] = address

    session.start("openbox", ["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    # The accessibility bus, started through the session bus as a desktop does.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.a11y.Bus.GetAddress"], env=env, stdout=subprocess.DEVNULL, timeout=30, check=True)

    os.environ.update(env)
    import pyatspi
    from gi.repository import GLib

    heard = []

    def listen(event):
        try:
            source = event.source
            heard.append((event.type, event.detail1, source.getRoleName(), source.name or "",
                          source.description or ""))
        except Exception:  # the object went before it could be asked
            heard.append((event.type, event.detail1, "", "", ""))

    for kind in ("object:state-changed", "object:property-change", "object:text-changed", "focus:"):
        pyatspi.Registry.registerEventListener(listen, kind)
    context = GLib.MainContext.default()

    def pump(seconds):
        end = time.time() + seconds
        while True:
            while context.pending():
                context.iteration(False)
            if time.time() >= end:
                return
            time.sleep(0.02)

    player_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    log = open(os.path.join(work, "player.log"), "w")
    player = session.start("KXX", [args.player, args.bank], env=player_env, stdout=log, stderr=log)

    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == player.pid:
                    return app
            except Exception:
                continue
        return None

    def walk(node, depth=0):
        if node is None or depth > 14:
            return
        yield node
        try:
            count = node.childCount
        except Exception:
            return
        for i in range(count):
            yield from walk(node.getChildAtIndex(i), depth + 1)

    def states(node):
        try:
            return {pyatspi.stateToString(s) for s in node.getState().getStates()}
        except Exception:
            return set()

    def focused():
        app = application()
        if not app:
            return None
        for node in walk(app):
            try:
                if node.childCount == 0 or node.getRoleName() in ("check box", "push button", "text"):
                    if "focused" in states(node) and node.getRoleName() not in ("frame", "filler", "panel"):
                        return node
            except Exception:
                continue
        return None

    def find(role, name):
        app = application()
        for node in walk(app) if app else ():
            try:
                if node.getRoleName() == role and node.name == name and "showing" in states(node):
                    return node
            except Exception:
                continue
        return None

    def key(*keys):
        subprocess.run(["xdotool", "key", "--delay", "60", *keys], env=env, check=True)

    def settle_focus(seconds=10):
        """The focus once it rests on an answer item (or anything, at the end)."""
        return wait_for(lambda: focused(), seconds, pump)

    def until(condition, seconds=20):
        """Whether condition came true in time (a slow build may take a while)."""
        return wait_for(condition, seconds, pump) is not None

    def heard_since(mark, source_name=None, kind=None):
        return [h for h in heard[mark:] if (source_name is None or h[3] == source_name)
                and (kind is None or h[0].startswith(kind))]

    def panel_focus_since(mark):
        panel = {"Help", "Auto Play", "Question page", "Cheat", "Mark", "Finish"}
        return [h[3] for h in heard[mark:] if h[0].startswith("focus") and h[3] in panel]

    if not check(wait_for(lambda: find("push button", "Start the Test"), 60, pump) is not None,
                 "the welcome page's start picture is read as a button"):
        return 1
    def start_focused():
        f = focused()
        return f if f and f.name == "Start the Test" else None

    # The window manager gives the window the keyboard once it runs; on a busy
    # machine it may start after the window showed, so the window is activated
    # through it until it has the keyboard.
    def activated():
        if start_focused():
            return True
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(player.pid)], env=env,
                                 capture_output=True, text=True).stdout.split()
        for window in windows:
            subprocess.run(["xdotool", "windowactivate", window], env=env, capture_output=True, timeout=10)
        pump(0.5)
        return start_focused() is not None

    check(wait_for(activated, 60, pump) is not None, "the start picture has the focus")

    # ---- page 1: plain answer buttons ----
    mark = len(heard)
    key("space")
    item = wait_for(lambda: (lambda f: f if f and f.getRoleName() == "check box" else None)(focused()), 20,
                    pump)
    if not check(item is not None, "after the start the focus is on the first answer item"):
        return 1
    check(item.name == "Canberra", f"the first answer is named by its item ({item.name!r})")
    page = item.parent
    roles = [page.getChildAtIndex(i).getRoleName() for i in range(page.childCount)]
    check(page.name.startswith("Question 1"), f"the page is named by its first text ({page.name!r})")
    check("invalid" not in roles and "check box" in roles, f"the page lists no decoration ({sorted(set(roles))})")
    check(not panel_focus_since(mark), f"no panel control took the focus on the way {panel_focus_since(mark)}")
    mark = len(heard)
    key("space")
    check(until(lambda: "checked" in states(item)), "Space selects the plain answer")
    check(until(lambda: any(h[0] == "object:state-changed:checked" and h[1] == 1
                            for h in heard_since(mark, "Canberra"))), "its selection is announced")

    # ---- page 2: true/false statements ----
    mark = len(heard)
    key("Next")
    statement = wait_for(lambda: (lambda f: f if f and f.name.startswith("Water boils") else None)(focused()),
                         20, pump)
    if not check(statement is not None, "after Page Down the focus is on the statement"):
        return 1
    check(not panel_focus_since(mark), f"no panel control took the focus on the way {panel_focus_since(mark)}")
    check(statement.getRoleName() == "check box" and "indeterminate" in states(statement),
          "an unanswered statement is a half-checked check box")
    name = statement.name
    for expected_checked, expected_words in ((True, "true"), (False, "false"), (False, "no choice")):
        mark = len(heard)
        key("space")
        check(until(lambda: statement.description == expected_words),
              f"Space: its description says {expected_words} ({statement.description!r})")
        check(("checked" in states(statement)) == expected_checked, f"and it reads as checked: {expected_checked}")
        check(until(lambda: any(h[0] == "object:property-change:accessible-description"
                                for h in heard_since(mark, name))), f"the change to {expected_words} is announced")
    check("indeterminate" in states(statement), "the third Space leaves no choice")

    # ---- page 3: a typed answer ----
    key("Next")
    field = wait_for(lambda: (lambda f: f if f and f.getRoleName() == "text" else None)(focused()), 20, pump)
    if check(field is not None, "a text field takes the focus on its page"):
        check(bool(field.name), f"the field has a name ({field.name!r})")
        mark = len(heard)
        subprocess.run(["xdotool", "type", "--delay", "60", "Paris"], env=env, check=True)
        check(until(lambda: field.queryText().getText(0, -1) == "Paris"), "the typed answer is the field's text")
        check(until(lambda: any(h[0].startswith("object:text-changed:insert") for h in heard[mark:])),
              "typing is announced")

    # ---- page 5: drag cards ----
    key("Next")
    pump(0.5)
    key("Next")
    card = wait_for(lambda: (lambda f: f if f and f.getRoleName() == "push button" and f.name in
                             ("Madrid", "Paris", "Rome") else None)(focused()), 20, pump)
    if check(card is not None, "a drag card takes the focus on its page"):
        name = card.name
        before = card.description
        mark = len(heard)
        key("space")
        check(until(lambda: "pressed" in states(card)), "Space picks the card up: it reads as pressed")
        check(card.description.endswith(", picked up"), f"and says so ({card.description!r})")
        check(until(lambda: any(h[0] == "object:property-change:accessible-description"
                                for h in heard_since(mark, name))), "picking up is announced")
        mark = len(heard)
        key("Right")
        check(until(lambda: not card.description.startswith(before.split(",")[0])),
              f"carried to a place: {card.description!r}")
        check(until(lambda: any(h[0] == "object:property-change:accessible-description"
                                for h in heard_since(mark, name))), "the place is announced")
        mark = len(heard)
        key("space")
        check(until(lambda: "pressed" not in states(card)), "Space drops the card")
        check(not card.description.endswith(", picked up"), f"and says where ({card.description!r})")
        check(until(lambda: any(h[0] == "object:property-change:accessible-description"
                                for h in heard_since(mark, name))), "the drop is announced")

    # ---- page 8: Mark shows feedback panels ----
    for _ in range(3):
        key("Next")
        pump(0.4)
    first = wait_for(lambda: (lambda f: f if f and f.name == "2" else None)(focused()), 20, pump)
    if check(first is not None, "page 8's first answer has the focus"):
        key("space")
        check(until(lambda: "checked" in states(first)), "its answer is chosen")
        mark_button = find("push button", "Mark")
        mark = len(heard)
        mark_button.queryAction().doAction(0)

        def alerts():
            return [h for h in heard[mark:] if h[0] == "object:state-changed:showing" and h[1] == 1
                    and h[2] == "alert"]

        check(until(lambda: len(alerts()) >= 3), "the feedback panels shown by Mark are announced as alerts")
        alerts = alerts()
        check(all(h[3] for h in alerts), f"each alert is named by its text {[h[3] for h in alerts]}")

    # ---- the finish and its message window ----
    finish = find("push button", "Finish")
    finish.queryAction().doAction(0)
    yes = wait_for(lambda: (lambda f: f if f and f.name == "Yes" else None)(focused()), 20, pump)
    if check(yes is not None, "the finish asks, with Yes focused"):
        key("Return")
        message = wait_for(lambda: find("dialog", "Test Finished"), 30, pump)
        if check(message is not None, "the message window is read as a dialog"):
            check(bool(message.description), "its text is its description")
            ok = wait_for(lambda: (lambda f: f if f and f.name == "OK" else None)(focused()), 10, pump)
            check(ok is not None, "its OK button has the focus")
            key("Escape")
            check(wait_for(lambda: find("dialog", "Test Finished") is None, 10, pump) is not None,
                  "Escape closes it")

    check(player.poll() is None, f"the player is still running (exit {player.poll()})")
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

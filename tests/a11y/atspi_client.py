"""A small assistive-technology client: it finds an application on the accessibility bus, lists
the named controls of what it shows and works them through their actions, as a screen reader or a
switch-access tool does. It knows nothing of the application's code.

Needs a D-Bus session bus (the accessibility bus is started from it on demand) and
python3-pyatspi; run under /usr/bin/python3.
"""

import time

import pyatspi


class Timeout(Exception):
    pass


class Control:
    """One accessible object as the client saw it."""

    def __init__(self, accessible, role, name, description, actions, states):
        self.accessible = accessible
        self.role = role
        self.name = name
        self.description = description
        self.actions = actions
        self.states = states

    def __repr__(self):
        extra = f" [{', '.join(self.actions)}]" if self.actions else ""
        return f"{self.role} {self.name!r}{extra}"


def _safe(call, default=None):
    try:
        return call()
    except Exception:  # the object went while we looked at it
        return default


class AccessibleApp:
    """The application with process id `pid` as seen on the accessibility bus."""

    def __init__(self, pid, timeout=20.0):
        self.pid = pid
        self.root = wait_until(self._find, timeout, f"application {pid} on the accessibility bus")

    def _find(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(_safe(lambda: desktop.childCount, 0)):
            app = _safe(lambda: desktop.getChildAtIndex(i))
            if app is not None and _safe(app.get_process_id) == self.pid:
                return app
        return None

    def controls(self, showing_only=True):
        """Every object of the application with a name, in tree order."""
        found = []

        def walk(acc, depth):
            if acc is None or depth > 60:
                return
            states = _safe(lambda: acc.getState(), None)
            showing = states is not None and states.contains(pyatspi.STATE_SHOWING)
            if showing_only and states is not None and not showing and depth > 1:
                return
            name = _safe(lambda: acc.name, "") or ""
            if name:
                action = _safe(acc.queryAction)
                names = []
                if action is not None:
                    names = [_safe(lambda k=k: action.getName(k), "") for k in range(_safe(lambda: action.nActions, 0))]
                found.append(Control(acc, _safe(acc.getRoleName, "?"), name, _safe(lambda: acc.description, "") or "",
                                     names, states))
            for i in range(_safe(lambda: acc.childCount, 0)):
                walk(_safe(lambda i=i: acc.getChildAtIndex(i)), depth + 1)

        walk(self.root, 0)
        return found

    def names(self):
        return [c.name for c in self.controls()]

    def find(self, name, role=None):
        for c in self.controls():
            if c.name == name and (role is None or c.role == role):
                return c
        return None

    def wait_for(self, name, timeout=15.0, role=None):
        return wait_until(lambda: self.find(name, role), timeout, f"a control named {name!r}")

    def wait_gone(self, name, timeout=15.0):
        return wait_until(lambda: self.find(name) is None or None, timeout, f"{name!r} to go")

    def press(self, name, timeout=15.0, role=None):
        """Runs the press action of the control named `name` (waiting for it to appear)."""
        control = self.wait_for(name, timeout, role)
        action = control.accessible.queryAction()
        for k in range(action.nActions):
            if action.getName(k).lower() in ("press", "click", "activate"):
                action.doAction(k)
                return control
        raise AssertionError(f"{control} offers no press action")


def wait_until(probe, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out waiting for {what}")
        time.sleep(0.05)

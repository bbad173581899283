"""Drives the real application from outside, through the accessibility bus, as assistive
technology does: the offline list (its named controls; a plan pressed opens its offline copy and
becomes the front of the history), the deletion screen (a plan marked as a check box, the
confirmation, the plan gone) and the personal centre (its named controls; sign-out).

    /usr/bin/python3 a11y_offline.py --app tavoro --prepare a11y_prepare

Runs on a session bus, an Xvfb and folders of its own, so that nothing of a desktop session (its
screen reader, its accessibility bus) sees the run; exits 77 when the machine lacks what the test
needs.
"""

import argparse
import ctypes
import importlib.util
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback

SKIP = 77
PRIVATE_BUS = "TAVORO_A11Y_PRIVATE_BUS"


def die_with_us():
    """Children go when this script goes, however it ends (a test timeout kills it outright)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def free_closed_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Xvfb:
    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(write_fd,), stderr=subprocess.DEVNULL,
                                     preexec_fn=die_with_us)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        stop(self.proc)


def stop(proc, grace=5.0):
    if proc is None or proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Run:
    """One run of the application in folders of its own."""

    def __init__(self, args, display, root):
        self.args = args
        self.data = os.path.join(root, "data")
        self.docs = os.path.join(root, "documents")
        self.folders = ["--data-dir", self.data, "--documents-dir", self.docs]
        subprocess.run([args.prepare, *self.folders, "setup"], check=True, timeout=30)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("QT_ACCESSIBILITY", None)
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        # No web server: every request fails at once, so only what is on the device can open.
        base_url = f"http://127.0.0.1:{free_closed_port()}/"
        self.log = open(os.path.join(root, "app.log"), "w")
        self.proc = subprocess.Popen([args.app, *self.folders, "--base-url", base_url], env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=die_with_us)

    def history(self):
        out = subprocess.run([self.args.prepare, *self.folders, "history"], check=True, timeout=30,
                             capture_output=True, text=True).stdout
        return out.splitlines()

    def stop(self):
        stop(self.proc)
        self.log.close()


def show(title, app):
    print(f"{title}:")
    for control in app.controls():
        print(f"    {control}")


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def offline_list(args, display, root):
    from atspi_client import AccessibleApp

    run = Run(args, display, os.path.join(root, "offline_list"))
    try:
        app = AccessibleApp(run.proc.pid)
        # A user in use starts on the course list; its offline control leads to the offline list.
        app.press("离线课程", timeout=30)
        app.wait_for("删除离线课程")
        show("offline list", app)
        names = app.names()
        for expected in ["离线观看", "返回课程列表", "删除离线课程", "全部", "离线的分数课"]:
            check(expected in names, f"the offline list names no {expected!r}: {names}")
        plan = app.find("离线的分数课", role="push button")
        check(plan is not None, "the plan is no button")
        check(plan.description == "1.2M", f"the plan's size reads {plan.description!r}")

        # Pressing the plan opens its offline copy: the detail screen says it is downloaded.
        app.press("离线的分数课", role="push button")
        app.wait_for("已下载")
        app.wait_gone("删除离线课程")
        show("course detail", app)
    finally:
        run.stop()
    history = run.history()
    check(history == ["LP1", "LP0"], f"the stored history is {history}")


def offline_deletion(args, display, root):
    import pyatspi
    from atspi_client import AccessibleApp, wait_until

    run = Run(args, display, os.path.join(root, "offline_deletion"))
    try:
        app = AccessibleApp(run.proc.pid)
        app.press("离线课程", timeout=30)
        app.press("删除离线课程")
        app.wait_for("删除选中的导学案")
        show("offline deletion", app)
        # A plan is a check box that a press marks.
        plan = app.wait_for("离线的分数课", role="check box")
        check(not plan.states.contains(pyatspi.STATE_CHECKED), "the plan starts marked")
        app.press("离线的分数课", role="check box")
        wait_until(lambda: app.find("离线的分数课", role="check box").states.contains(pyatspi.STATE_CHECKED), 10,
                   "the plan to be marked")
        app.press("删除选中的导学案")
        app.wait_for("确定删除选中的 1 个导学案吗？")
        app.press("删除", role="push button")
        # A new offline list, without the plan.
        app.wait_for("删除离线课程")
        app.wait_gone("离线的分数课")
        show("offline list after the deletion", app)
    finally:
        run.stop()
    check(not os.path.exists(os.path.join(run.docs, ".learnPlanDocs", "LP1")), "the plan's folder is still there")


def personal_centre(args, display, root):
    from atspi_client import AccessibleApp

    run = Run(args, display, os.path.join(root, "personal_centre"))
    try:
        app = AccessibleApp(run.proc.pid)
        app.press("个人中心", timeout=30)
        app.wait_for("退出登录")
        show("personal centre", app)
        names = app.names()
        for expected in ["个人中心", "stu042", "学段 初中", "学科 数学", "版本 人教版", "册别 七年级上",
                         "修改学习偏好", "返回课程列表", "退出登录", "以前的计划"]:
            check(expected in names, f"the personal centre names no {expected!r}: {names}")
        app.press("退出登录")
        app.wait_gone("退出登录")
        # The record is gone at once, not only when the application closes.
        deadline = time.monotonic() + 10
        while run.history() != ["<no record>"]:
            check(time.monotonic() < deadline, f"the record stayed after sign-out: {run.history()}")
            time.sleep(0.1)
        show("after sign-out", app)
    finally:
        run.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--prepare", required=True)
    args = parser.parse_args()

    if os.environ.get(PRIVATE_BUS) != "1":
        return outside(args)
    die_with_us()
    return inside(args)


def outside(args):
    """Checks the machine, then runs the test again on a session bus and in a runtime folder of its
    own (where the accessibility bus puts its socket), both gone when the test ends. Nothing here
    talks to the accessibility bus: that would start one on the caller's session."""
    missing = [tool for tool in ("Xvfb", "dbus-run-session") if shutil.which(tool) is None]
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        missing.append("at-spi2-core")
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("python3-pyatspi")
    if missing:
        print("missing: " + ", ".join(missing), file=sys.stderr)
        return SKIP
    runtime = tempfile.mkdtemp(prefix="tavoro-a11y-runtime-")
    # The bus's helpers outlive the bus by a moment; they come back to us, not to init, and are
    # collected here.
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1)
    try:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, **{PRIVATE_BUS: "1"})
        env.pop("DISPLAY", None)
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), *sys.argv[1:]],
                               env=env, preexec_fn=die_with_us)
    finally:
        collect_children()
        shutil.rmtree(runtime, ignore_errors=True)


def own_children():
    me = str(os.getpid())
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    # pid (comm) state ppid ...: the name may hold spaces, so split after it.
                    if f.read().rsplit(")", 1)[1].split()[1] == me:
                        pids.append(int(entry))
            except (OSError, IndexError):
                pass
    return pids


def collect_children(grace=3.0):
    deadline = time.monotonic() + grace
    signalled = False
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid:
            continue
        if time.monotonic() > deadline and not signalled:
            for child in own_children():
                os.kill(child, signal.SIGTERM)
            signalled = True
            deadline = time.monotonic() + grace
        elif time.monotonic() > deadline:
            for child in own_children():
                os.kill(child, signal.SIGKILL)
        time.sleep(0.05)


def inside(args):
    xvfb = Xvfb()
    # The accessibility bus starts when the client first asks for it: on our display.
    os.environ["DISPLAY"] = xvfb.display
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    root = tempfile.mkdtemp(prefix="tavoro-a11y-")
    failed = False
    try:
        for scenario in (offline_list, offline_deletion, personal_centre):
            try:
                scenario(args, xvfb.display, root)
                print(f"PASS {scenario.__name__}")
            except Exception:
                failed = True
                print(f"FAIL {scenario.__name__}")
                traceback.print_exc()
                log = os.path.join(root, scenario.__name__, "app.log")
                if os.path.exists(log):
                    print(open(log).read()[-4000:])
    finally:
        xvfb.stop()
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

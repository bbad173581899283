#!/usr/bin/env python3
"""Start-up benchmarks: the first frame of the application's login screen and its idle memory,
each beside a minimal Qt Quick Controls (Material) page.

Both programs are started the same way, interleaved (A B A B ...), each start a fresh process, with
the same preloaded probe (tavoro_startup_probe): it writes the CLOCK_MONOTONIC time of the first
swapped frame of the first Qt Quick window to a pipe. The first frame is that time minus the
CLOCK_MONOTONIC time this script takes just before it starts the process (so exec, dynamic
loading and static initialisation are counted). The idle memory is the PSS of the process and of
every process below it (web engine helpers, should any run), summed from /proc/PID/smaps_rollup,
read a fixed time after the first frame. Each figure is the median of the rounds; the ratio is
the application's median over the reference's.

The application runs with folders, configuration and XDG folders of a temporary directory and a
base URL on a closed port: the login screen needs no server, and no real folder is touched.
Both programs share the temporary XDG folders (so caches such as Qt's QML cache are as warm for
one as for the other); one unmeasured start of each goes first.
"""
import argparse
import os
import select
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def memory_kb(pids):
    """PSS and USS (private pages only) summed over the processes, in kB. PSS shares each shared
    page among the processes that map it, so it moves with whatever else runs on the machine;
    USS does not and is printed beside it."""
    pss = uss = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    field = line.split()
                    if field[0] == "Pss:":
                        pss += int(field[1])
                    elif field[0] in ("Private_Clean:", "Private_Dirty:"):
                        uss += int(field[1])
        except OSError:
            pass
    return pss, uss


def stop(proc, pids):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    for p in pids[1:]:
        try:
            os.kill(p, signal.SIGKILL)
        except OSError:
            pass


def one_start(command, env, idle_s, log):
    read_end, write_end = os.pipe()
    env = dict(env, STARTUP_PROBE_FD=str(write_end))
    start = time.monotonic_ns()
    proc = subprocess.Popen(command, env=env, pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                            stdout=log, stderr=log)
    os.close(write_end)
    try:
        ready, _, _ = select.select([read_end], [], [], 60)
        line = os.read(read_end, 256).decode() if ready else ""
        if not line.startswith("frame "):
            raise RuntimeError(f"no first frame from {command[0]} (exit {proc.poll()})")
        first_frame_ms = (int(line.split()[1]) - start) / 1e6
        time.sleep(idle_s)
        if proc.poll() is not None:
            raise RuntimeError(f"{command[0]} ended while idle (exit {proc.returncode})")
        pids = descendants(proc.pid)
        pss, uss = memory_kb(pids)
    finally:
        os.close(read_end)
        pids = descendants(proc.pid) if proc.poll() is None else [proc.pid]
        stop(proc, pids)
    return first_frame_ms, pss / 1024.0, len(pids), uss / 1024.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--app", required=True)
    ap.add_argument("--reference", required=True)
    ap.add_argument("--probe", required=True)
    ap.add_argument("--rounds", type=int, default=10)
    ap.add_argument("--idle-s", type=float, default=2.0)
    ap.add_argument("--only", default="first_frame,idle_pss")
    args = ap.parse_args()
    if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
        sys.exit("startup_bench: no display (scripts/bench starts an Xvfb)")

    with tempfile.TemporaryDirectory(prefix="tavoro-startup-") as tmp:
        env = dict(os.environ, LD_PRELOAD=os.path.abspath(args.probe))
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            env[name] = os.path.join(tmp, name.lower())
            os.makedirs(env[name])
        for name in ("data", "documents"):
            os.makedirs(os.path.join(tmp, name))
        config = os.path.join(tmp, "tavoro.ini")
        open(config, "w").close()
        app = [os.path.abspath(args.app), "--config", config,
               "--data-dir", os.path.join(tmp, "data"),
               "--documents-dir", os.path.join(tmp, "documents"),
               "--base-url", f"http://127.0.0.1:{closed_port()}/"]
        reference = [os.path.abspath(args.reference)]
        results = {"app": [], "reference": []}
        with open(os.path.join(tmp, "output.log"), "w") as log:
            one_start(app, env, 0, log)
            one_start(reference, env, 0, log)
            for _ in range(args.rounds):
                results["app"].append(one_start(app, env, args.idle_s, log))
                results["reference"].append(one_start(reference, env, args.idle_s, log))

    medians = {}
    for who, runs in results.items():
        frames = [r[0] for r in runs]
        pss = [r[1] for r in runs]
        procs = max(r[2] for r in runs)
        uss = statistics.median(r[3] for r in runs)
        medians[who] = (statistics.median(frames), statistics.median(pss), uss)
        print(f"{who:9s} first frame ms: " + " ".join(f"{x:.0f}" for x in frames)
              + f"  median {medians[who][0]:.1f}")
        print(f"{who:9s} idle PSS MB:    " + " ".join(f"{x:.1f}" for x in pss)
              + f"  median {medians[who][1]:.1f}  (processes: {procs}; USS median {uss:.1f})")
    print(f"idle USS ratio (information): {medians['app'][2] / medians['reference'][2]:.2f}")
    only = set(args.only.split(","))
    if "first_frame" in only:
        print(f"ratio first_frame {medians['app'][0] / medians['reference'][0]:.2f} target<=1.1")
    if "idle_pss" in only:
        print(f"ratio idle_pss {medians['app'][1] / medians['reference'][1]:.2f} target<=1.15")


if __name__ == "__main__":
    main()

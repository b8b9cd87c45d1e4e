#!/usr/bin/python3
"""The browser build under a busy load: headless Chromium replays the busy
input (tests/inputs/busy.txt) as a run's link, and the page's paint times are
gathered for a while. Prints the paint interval's median, p99, p99.9 and worst,
the share over 40 ms, the clock's pace (frames drawn against the 33 ms clock
over the wall time) and how much of a core each of Chromium's processes took.

    taskset -c 0,1 bench/bench_web.py SITE [--edition a|b] [--seconds S]
                                      [--viewport WxH] [--chromium PATH]

SITE is a built site (make web: build-web/). Run it under taskset for the
two-core figure: the browser's processes inherit its cores.
"""
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from cdp import Browser, Server, wait_for  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
PERIOD_MS = 33
# Busy from its first volley: the title's start and the opening take some seconds.
SETTLE_S = 8


def busy_recording(edition):
    with open(os.path.join(ROOT, "tests", "inputs", "busy.txt")) as f:
        keys = [l for l in f if l[:1].isdigit() and int(l.split()[0]) <= 14300]
    return ("# VORTANIX input recording\n# edition %s\n# version 0\n" % edition + "".join(keys) +
            "# frames 14300\n")


def switch(args, prefix):
    """The value of a command line's --name=value switch, or ""."""
    return next((a[len(prefix):].decode() for a in args if a.startswith(prefix)), "")


def process_times(root_pid):
    """{pid: (kind, clock ticks of user and system time)} for root_pid and
    its descendants; kind is Chromium's --type (the browser itself has none)."""
    children = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                # Chromium rewrites its children's titles: one string of words.
                args = f.read().replace(b"\0", b" ").split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append((int(pid), fields, args))
    out, todo = {}, [root_pid]
    try:
        with open("/proc/%d/stat" % root_pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        out[root_pid] = ("browser", int(fields[11]) + int(fields[12]))
    except OSError:
        pass
    while todo:
        for pid, fields, args in children.get(todo.pop(), []):
            kind = switch(args, b"--type=") or "browser"
            sub = switch(args, b"--utility-sub-type=")
            out[pid] = (kind + ("/" + sub.rsplit(".", 1)[-1] if sub else ""),
                        int(fields[11]) + int(fields[12]))
            todo.append(pid)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("site")
    parser.add_argument("--edition", choices="ab", default="a")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--viewport", default="600x760",
                        help="the page's size in CSS pixels, WxH (the canvas is scaled to fit)")
    options = parser.parse_args()

    width, height = (int(v) for v in options.viewport.split("x"))
    server = Server(options.site)
    browser = Browser(options.chromium, width, height)
    try:
        browser.open(server.url + "index.html?" + options.edition, width=width, height=height)
        link = browser.evaluate("vxReplay.linkOf(%r)" % busy_recording(options.edition))
        browser.open(link, width=width, height=height)
        def painting():
            try:
                return browser.paints() > 30
            except RuntimeError:  # the link's page is still replacing the first
                return False

        if not wait_for(painting, 60):
            print("bench_web: the replay does not paint; console: %s" % browser.console()[-5:])
            return 2
        time.sleep(SETTLE_S)
        ticks = os.sysconf("SC_CLK_TCK")
        cpu_before = process_times(browser.process.pid)
        frame_before = browser.evaluate("[performance.now(), window.vxFrame]")
        since = frame_before[0]
        times = []
        end = time.monotonic() + options.seconds
        # The page keeps its last 500 to 1000 paints: fetched every 5 s.
        while time.monotonic() < end:
            time.sleep(min(5, max(0, end - time.monotonic())))
            new = browser.evaluate("window.vxPaints.filter(t => t > %r)" % since)
            times += new
            if new:
                since = new[-1]
        frame_after = browser.evaluate("[performance.now(), window.vxFrame]")
        cpu_after = process_times(browser.process.pid)
    finally:
        browser.close()
        server.close()

    intervals = sorted(b - a for a, b in zip(times, times[1:]))
    if len(intervals) < 100:
        print("bench_web: only %d paints" % len(times))
        return 2

    def at(q):
        return intervals[min(len(intervals) - 1, int(q * len(intervals)))]

    wall = frame_after[0] - frame_before[0]
    frames = frame_after[1] - frame_before[1]
    over = sum(i > 40 for i in intervals)
    print("edition %s at %s, %.0f s busy, %d paints: interval mean %.1f ms, p1 %.1f, median %.1f, "
          "p99 %.1f, p99.9 %.1f, worst %.1f; %d over 40 ms (%.2f %%)" % (
              options.edition, options.viewport, wall / 1000, len(times), statistics.mean(intervals), at(0.01),
              statistics.median(intervals), at(0.99),
              at(0.999), intervals[-1], over, 100.0 * over / len(intervals)))
    print("clock: %d frames in %.0f ms, %.2f %% of the 33 ms clock's pace" % (
        frames, wall, 100.0 * frames * PERIOD_MS / wall))
    by_kind = {}
    for pid, (kind, after) in cpu_after.items():
        before = cpu_before.get(pid, (kind, 0))[1]
        by_kind[kind] = by_kind.get(kind, 0) + (after - before)
    print("processor, per cent of a core: " + ", ".join(
        "%s %.0f" % (k, 100.0 * v / ticks / (wall / 1000))
        for k, v in sorted(by_kind.items(), key=lambda kv: -kv[1]) if v))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""CPU time the window program uses while its screen stands still, per thread.

Usage: idle_cpu.py PATH_TO_TESSMOOR [SECONDS] [WxH] [game]
(needs a display: run it under xvfb-run)

Starts the program (through the window tests' helper) with a fresh data folder of a player
past the tutorial, waits for the main menu (or, with `game`, presses Play and waits for the
game scene's first frame) and for the opening movements to settle (the deal of the first
draft takes some seconds), then reads the process's and each thread's CPU time from /proc over
SECONDS (default 10) and prints them as a share of one core, with the program's own frame
statistics of that time (--frame-stats: frames run and drawn, update, draw and present).
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
import tessmoor_window as tw  # noqa: E402

PLAY = (0, 230)  # the main menu's Play button, in world units

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(stat_path):
    with open(stat_path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def thread_names(pid):
    names = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                names[tid] = f.read().strip()
        except OSError:
            pass
    return names


def main():
    binary = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    width, height = (int(v) for v in (sys.argv[3] if len(sys.argv) > 3 else "768x1136").split("x"))
    in_game = len(sys.argv) > 4 and sys.argv[4] == "game"
    with tw.Game(binary, size=(width, height), seed=tw.tutorial_shown(), args=["--frame-stats"]) as game:
        game.wait_for(r"^Scene loaded: MainScene$", timeout=30)
        if in_game:
            time.sleep(2)
            start = game.mark()
            game.click(*PLAY)
            game.wait_for(r"^First frame of the game scene$", start, timeout=30)
        time.sleep(12 if in_game else 3)  # the opening transitions and the first deal end
        measured = game.mark()
        pid = game.proc.pid
        names = thread_names(pid)
        before = {tid: cpu_ticks("/proc/%d/task/%s/stat" % (pid, tid)) for tid in names}
        total_before = cpu_ticks("/proc/%d/stat" % pid)
        start = time.time()
        time.sleep(seconds)
        elapsed = time.time() - start
        total = (cpu_ticks("/proc/%d/stat" % pid) - total_before) / TICKS / elapsed * 100
        for tid, name in sorted(thread_names(pid).items()):
            try:
                used = cpu_ticks("/proc/%d/task/%s/stat" % (pid, tid)) - before.get(tid, 0)
            except OSError:
                continue
            if used:
                print("  thread %-16s %6.1f %%" % (name, used / TICKS / elapsed * 100))
        for line in game.lines[measured:]:
            if "Frame stats:" in line:
                print("  " + line.split("Frame stats: ", 1)[1])
        print("idle CPU at %dx%d over %.0f s (%s): %.1f %% of one core" %
              (width, height, elapsed, "game" if in_game else "main menu", total))


if __name__ == "__main__":
    main()

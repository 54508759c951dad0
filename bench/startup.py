#!/usr/bin/env python3
"""Start-up of the window program to the first frame of the game, as a whole process.

Usage: startup.py PATH_TO_TESSMOOR [RUNS] [WxH]   (needs a display: run it under xvfb-run)

Each run starts the program with its log on and times, from just before the process is
started, the moment it writes "First frame of the game scene"; then it stops the program.
Prints every run and the median in milliseconds.
"""
import signal
import statistics
import subprocess
import sys
import time


def one_run(binary, size):
    start = time.perf_counter()
    proc = subprocess.Popen([binary, "--log", "--size", size], stderr=subprocess.PIPE, text=True)
    try:
        for line in proc.stderr:
            if line.startswith("First frame of the game scene"):
                return (time.perf_counter() - start) * 1000
        raise RuntimeError("the program ended before the game showed")
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=10)


def main():
    binary = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    size = sys.argv[3] if len(sys.argv) > 3 else "768x1136"
    times = [one_run(binary, size) for _ in range(runs)]
    for t in times:
        print("%.0f ms" % t)
    print("median %.0f ms over %d runs at %s" % (statistics.median(times), runs, size))


if __name__ == "__main__":
    main()

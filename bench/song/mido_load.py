#!/usr/bin/python3
"""Times mido.MidiFile(path) in-process (interpreter start excluded) and
prints "<path> <events> <median ms>" per file. Reference for the song-load
benchmark only; nothing in the program uses python3-mido.

Usage: mido_load.py RUNS FILE...
"""
import statistics
import sys
import time

import mido


def main():
    runs = int(sys.argv[1])
    for path in sys.argv[2:]:
        times = []
        events = 0
        for _ in range(runs):
            t = time.perf_counter()
            m = mido.MidiFile(path)
            times.append((time.perf_counter() - t) * 1000.0)
            events = sum(len(tr) for tr in m.tracks)
        print("%s %d %.3f" % (path, events, statistics.median(times)))


if __name__ == "__main__":
    main()

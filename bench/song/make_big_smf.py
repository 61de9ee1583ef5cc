#!/usr/bin/python3
"""Writes a format-1 Standard MIDI File of exactly 100,000 events (end-of-track
events counted) for the song-load benchmark: 16 tracks of notes, controllers,
program changes and pitch bends with running status, 500 tempo changes, 200
SysEx events, 5,000 syllables with "/" and "\\" line marks and 500 "%" chords.
After each SysEx event the next channel message carries its status again, so
every reader agrees on the bytes. Standard library only, fixed seed.

Usage: make_big_smf.py OUT.mid
"""
import random
import struct
import sys


def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    return bytes(reversed(out))


def chunk(tag, body):
    return tag + struct.pack(">I", len(body)) + body


def track(events):
    """events: (tick, bytes, is_channel, status) sorted by tick; running status applied."""
    out = bytearray()
    last = 0
    running = None
    for tick, data, status in events:
        out += vlq(tick - last)
        last = tick
        if status is not None:
            if status == running:
                out += data[1:]
            else:
                out += data
                running = status
        else:
            out += data
            if data[0] == 0xF0:
                running = None   # an explicit status follows every SysEx
    return bytes(out)


def main():
    rnd = random.Random(20261217)
    total = 100000
    tracks = []
    # Track 0: tempo map and SysEx.
    t0 = []
    for i in range(500):
        us = rnd.randint(300000, 900000)
        t0.append((i * 960, b"\xff\x51\x03" + us.to_bytes(3, "big"), None))
    for i in range(200):
        t0.append((i * 2400 + 7, b"\xf0\x06\x41\x10\x42\x12\x00\xf7", None))
    t0.sort(key=lambda e: e[0])
    t0.append((t0[-1][0], b"\xff\x2f\x00", None))
    tracks.append(t0)
    # Track 1: lyrics and chords.
    t1 = []
    for i in range(5000):
        mark = "/" if i % 8 == 0 else ("\\" if i % 64 == 0 else "")
        text = (mark + "la%d " % (i % 97)).encode()
        t1.append((i * 96, b"\xff\x05" + vlq(len(text)) + text, None))
    for i in range(500):
        name = ("%" + rnd.choice(["C", "Am", "F", "G7", "Dm"])).encode()
        t1.append((i * 960 + 3, b"\xff\x05" + vlq(len(name)) + name, None))
    t1.sort(key=lambda e: e[0])
    t1.append((t1[-1][0], b"\xff\x2f\x00", None))
    tracks.append(t1)
    used = sum(len(t) for t in tracks)
    left = total - used - 16          # each channel track ends with its own end-of-track
    per = [left // 16 + (1 if k < left % 16 else 0) for k in range(16)]
    for ch in range(16):
        ev = []
        tick = 0
        n = per[ch]
        while len(ev) < n:
            r = rnd.random()
            tick += rnd.choice([0, 0, 24, 48, 96])
            if r < 0.7 and len(ev) + 2 <= n:
                note = rnd.randint(36, 90)
                ev.append((tick, bytes([0x90 | ch, note, rnd.randint(1, 127)]), 0x90 | ch))
                ev.append((tick + 48, bytes([0x90 | ch, note, 0]), 0x90 | ch))
            elif r < 0.85:
                ev.append((tick, bytes([0xB0 | ch, rnd.choice([7, 10, 11, 64, 91]), rnd.randint(0, 127)]), 0xB0 | ch))
            elif r < 0.9:
                ev.append((tick, bytes([0xC0 | ch, rnd.randint(0, 127)]), 0xC0 | ch))
            else:
                v = rnd.randint(0, 16383)
                ev.append((tick, bytes([0xE0 | ch, v & 0x7F, v >> 7]), 0xE0 | ch))
        ev.sort(key=lambda e: e[0])
        ev.append((ev[-1][0] if ev else 0, b"\xff\x2f\x00", None))
        tracks.append(ev)
    assert sum(len(t) for t in tracks) == total
    body = struct.pack(">HHH", 1, len(tracks), 480)
    data = chunk(b"MThd", body) + b"".join(chunk(b"MTrk", track(t)) for t in tracks)
    with open(sys.argv[1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()

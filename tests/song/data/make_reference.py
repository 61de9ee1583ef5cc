#!/usr/bin/python3
"""Writes the reference tables the song-model tests compare the loader with.

For each Standard MIDI File given, python3-mido reads the file; this script
merges the tracks (by tick, ties in track order), converts times with mido's
own tempo handling and applies the lyric-line rules in its own code:
line marks CR, LF, "/" and "\\" (leading ones start a line, later ones end
it), "@" and "%" texts skipped, text events carry the lyrics only when lyric
events give fewer than five non-blank lines and text events give more, and
texts decode as UTF-8 when all of them are valid UTF-8, else as Windows-1252.

Output, one file per input, <name>.ref beside this script:
  E <status> <data1> <data2> <text as hex or -> <time in ms>
  L <line as UTF-8 hex>
End-of-track events are left out; time signatures are written as "n/d" text.

Run: /usr/bin/python3 make_reference.py ../../data/midi/*.mid ../../data/midi/*.kar
"""
import os
import sys

import mido

MARKS = b"\r\n/\\"


def raw_meta(msg):
    b = bytes(msg.bytes())
    # 0xFF, type, variable-length length, data
    i = 2
    while b[i] & 0x80:
        i += 1
    return b[i + 1:]


def events(mid):
    allev = []
    for tn, track in enumerate(mid.tracks):
        tick = 0
        for k, msg in enumerate(track):
            tick += msg.time
            allev.append((tick, tn, k, msg))
    allev.sort(key=lambda e: (e[0], e[1], e[2]))
    return allev


def tick_to_seconds(allev, tpb):
    tempo = 500000
    last = 0
    secs = 0.0
    out = []
    for tick, _, _, msg in allev:
        secs += mido.tick2second(tick - last, tpb, tempo)
        last = tick
        out.append(secs)
        if msg.is_meta and msg.type == "set_tempo":
            tempo = msg.tempo
    return out


def classify(raw):
    i = 0
    starts = False
    while i < len(raw) and raw[i] in MARKS:
        starts = True
        i += 1
    rest = raw[i:]
    ends = any(c in MARKS for c in rest)
    text = bytes(c for c in rest if c not in MARKS)
    return starts, ends, text


def is_syllable(raw):
    return not raw or raw[:1] not in (b"@", b"%")


def lines_of(texts):
    lines, cur = [], b""
    for raw in texts:
        if not is_syllable(raw):
            continue
        s, e, t = classify(raw)
        if s and cur:
            lines.append(cur)
            cur = b""
        cur += t
        if e and cur:
            lines.append(cur)
            cur = b""
    if cur:
        lines.append(cur)
    return lines


def nonblank(lines):
    return sum(1 for l in lines if l.strip(b" \t\r\n\v\f"))


def decode(b, utf8):
    s = b.decode("utf-8") if utf8 else b.decode("cp1252", errors="replace")
    return "".join(c for c in s if ord(c) >= 32 or c in "\r\n\t").replace("\x7f", "")


def valid_utf8(b):
    try:
        b.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for path in sys.argv[1:]:
        mid = mido.MidiFile(path)
        allev = events(mid)
        secs = tick_to_seconds(allev, mid.ticks_per_beat)
        rows = []
        metas = {1: [], 5: []}
        for (tick, _, _, msg), sec in zip(allev, secs):
            ms = sec * 1000.0
            if msg.is_meta:
                if msg.type == "end_of_track":
                    continue
                b = bytes(msg.bytes())
                mtype = b[1]
                data = raw_meta(msg)
                if mtype == 0x58:
                    data = ("%d/%d" % (data[0], 1 << data[1])).encode()
                if mtype in metas:
                    metas[mtype].append(data)
                rows.append("E 255 %d 0 %s %.3f" % (mtype, data.hex() or "-", ms))
            elif msg.type == "sysex":
                data = bytes(msg.bytes())
                rows.append("E 240 0 0 %s %.3f" % (data.hex(), ms))
            else:
                b = bytes(msg.bytes())
                d1 = b[1] if len(b) > 1 else 0
                d2 = b[2] if len(b) > 2 else 0
                rows.append("E %d %d %d - %.3f" % (b[0], d1, d2, ms))
        lyric_lines = lines_of(metas[5])
        text_lines = lines_of(metas[1])
        text_carrier = nonblank(lyric_lines) < 5 and nonblank(text_lines) > nonblank(lyric_lines)
        carrier = metas[1] if text_carrier else metas[5]
        utf8 = all(valid_utf8(t) for t in carrier)
        for raw in metas[5]:
            if raw[:1] == b"%":
                utf8 = utf8 and valid_utf8(raw)
        lines = []
        cur = ""
        for raw in carrier:
            if not is_syllable(raw):
                continue
            s, e, t = classify(raw)
            if s and cur:
                lines.append(cur)
                cur = ""
            cur += decode(t, utf8)
            if e and cur:
                lines.append(cur)
                cur = ""
        if cur:
            lines.append(cur)
        for l in lines:
            rows.append("L " + l.encode("utf-8").hex())
        out = os.path.join(here, os.path.basename(path) + ".ref")
        with open(out, "w") as f:
            f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_song_settings_row from rows the unit tests
store: each cell as the fuzzer reads it (a kind byte, then an 8-byte integer
or a length byte and the bytes). Run from this folder; the files are kept in
the repository, so this is only needed when the fuzzer's reading changes."""
import struct

NULL = b"\x00"
def Int(v): return b"\x01" + struct.pack(">q", v)
def Text(s): b = s.encode(); return b"\x03" + bytes([len(b)]) + b
def Blob(h): b = bytes.fromhex(h); return b"\x04" + bytes([len(b)]) + b

def row(base, midi, master, media, nxt):
    return bytes([base]) + b"".join(midi) + bytes([master]) + b"".join(media) + b"".join(nxt)

seeds = {
    # Every cell NULL: the neutral values.
    "neutral": row(80, [NULL] * 15, 12, [NULL] * 5, [NULL] * 7),
    # The performer's changes the save test writes: pan on channel 3, channels
    # 2 and 10 muted, tempo 125 at 137 %, three semitones up, volume 100.
    "performer": row(80, [Blob("33"), Blob("FFFF15" + "FF" * 13), Blob("15"), NULL, NULL, NULL,
                          Blob("FF" * 32), NULL, Text("2,10"), Text("C"), NULL, Int(125), Int(137),
                          Int(3), Int(100)], 14,
                     [Text("3"), Int(50), Text("120"), Int(110), NULL],
                     [Text("Song"), Text("Artist"), Text("Author"), Text("C"), Int(3), Text("2,10"), Text("Am")]),
    # Malformed cells the load must survive: Tempo 0 with TempoP 120, a text
    # transposition, short blobs and a note-0 drum row.
    "malformed": row(20, [Blob("01"), Blob(""), Text("x"), Blob("7F"), Int(-5), Blob("00"),
                          Blob("000064FF" + "FF" * 4), Text("zz"), Text("0,17,-1"), NULL, NULL, Int(0), Int(120),
                          Text("abc"), NULL], 0,
                     [Int(99), Text("-3"), Int(0), Int(0), Blob("00")],
                     [NULL, Int(7), Blob("FF"), Text(""), Text("12"), NULL, Blob("00")]),
}
for name, data in seeds.items():
    with open("song_settings_row/" + name, "wb") as f:
        f.write(data)

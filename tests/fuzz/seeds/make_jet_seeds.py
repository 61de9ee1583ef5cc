#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_mdb_dump: small Jet files laid out by hand
(no program on a Linux machine writes them). A Jet 3 file of six 2 KiB pages
whose catalog names one table, Songs, with one row of each kind of value we
read; the same with an empty catalog; and the first pages of Jet 4 and ACE
files. The definition page's header is stored under the fixed RC4 key of the
format, so its plain form (all zero: no database key, no password) is the key
stream itself. Run from this folder; the files are kept in the repository."""
import struct

PAGE = 2048


def rc4(key, n):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = []
    for _ in range(n):
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(s[(s[i] + s[j]) % 256])
    return bytes(out)


def header(version, page, signature=b"Standard Jet DB\0"):
    h = bytearray(page)
    h[0:4] = b"\x00\x01\x00\x00"
    h[4:20] = signature
    h[0x14] = version
    n = 126 if version == 0 else 128
    h[0x18:0x18 + n] = rc4(bytes([0xC7, 0xDA, 0x39, 0x6B]), n)
    return h


VARIABLE = (9, 10, 11, 12)  # binary, text, OLE, memo
FIXED = {2: "<B", 3: "<h", 4: "<i", 7: "<d"}  # byte, int, long, double


def tdef(cols, rows, used_pages, table_type):
    p = bytearray(PAGE)
    p[0], p[1], p[2:4] = 2, 1, b"VC"
    nvar = sum(1 for c in cols if c[1] in VARIABLE)
    body = bytearray(struct.pack("<IIIBHHHIIII", 0, rows, 0, table_type, len(cols), nvar, len(cols), 0, 0,
                                 used_pages, 0))
    fixed = var = 0
    for k, (name, kind, length) in enumerate(cols):
        v = kind in VARIABLE
        body += struct.pack("<BHHHHHHBHH", kind, k, var if v else 0, k, 0x409, 0x4E4, 0, 0x02 if v else 0x03,
                            0 if v else fixed, length)
        if v:
            var += 1
        elif kind != 1:  # a bool lives in the null mask
            fixed += length
    for name, _, _ in cols:
        body += bytes([len(name)]) + name.encode("latin-1")
    body += b"\xff\xff"
    struct.pack_into("<I", body, 0, len(body))
    p[8:8 + len(body)] = body
    return p


def row(cols, values):
    fixed, parts, mask = bytearray(), [], 0
    for k, ((_, kind, _), v) in enumerate(zip(cols, values)):
        if kind == 1:
            mask |= (1 << k) if v else 0
            continue
        if v is not None:
            mask |= 1 << k
        if kind in VARIABLE:
            parts.append(v or b"")
        else:
            fixed += struct.pack(FIXED[kind], v or 0)
    r = bytearray([len(cols)]) + fixed
    offsets = []
    for part in parts:
        offsets.append(len(r))
        r += part
    r += bytes([len(r)]) + bytes(reversed(offsets)) + bytes([len(parts)])
    r += bytes((mask >> (8 * i)) & 0xFF for i in range((len(cols) + 7) // 8))
    return bytes(r)


def data_page(tdef_page, rows):
    p = bytearray(PAGE)
    p[0], p[1] = 1, 1
    struct.pack_into("<IH", p, 4, tdef_page, len(rows))
    end = PAGE
    for i, r in enumerate(rows):
        start = end - len(r)
        p[start:end] = r
        struct.pack_into("<H", p, 10 + 2 * i, start)
        end = start
    struct.pack_into("<H", p, 2, end - (10 + 2 * len(rows)))
    return p


def usage_map(page):
    bitmap = bytearray(8)
    bitmap[page // 8] |= 1 << (page % 8)
    return bytes([0]) + struct.pack("<I", 0) + bytes(bitmap)


CATALOG = [("Id", 4, 4), ("ParentId", 4, 4), ("Name", 10, 64), ("Type", 3, 2), ("Flags", 4, 4), ("LvProp", 11, 0)]
SONGS = [("ID", 4, 4), ("Title", 10, 100), ("TrackVol", 9, 16), ("Tempo", 7, 8), ("Karaoke", 1, 0)]

# Page 1 holds the usage maps, 2 the catalog's definition, 3 its row (the
# table whose definition is on page 4), 5 the table's row.
songs = (header(0, PAGE) + data_page(0, [usage_map(3), usage_map(5)]) + tdef(CATALOG, 1, (1 << 8) | 0, 0x53) +
         data_page(2, [row(CATALOG, [4, 0, b"Songs", 1, 0, None])]) + tdef(SONGS, 1, (1 << 8) | 1, 0x4E) +
         data_page(4, [row(SONGS, [7, "Perch\xe9".encode("latin-1"), b"\xff" * 16, 120.5, True])]))
open("mdb_dump/jet3_songs.mdb", "wb").write(songs)
open("mdb_dump/jet3_empty_catalog.mdb", "wb").write(header(0, PAGE) + bytearray(PAGE) + tdef(CATALOG, 0, 0, 0x53))
open("mdb_dump/jet4_header.mdb", "wb").write(header(1, 4096) + bytearray(4096))
open("mdb_dump/ace_header.accdb", "wb").write(header(2, 4096, b"Standard ACE DB\0")[:512])

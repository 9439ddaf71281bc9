#!/usr/bin/env python3
"""Post-link step for the stand-in game's images.

  pe_patch.py FILE --stamp HEX [--size HEX] [--debug-record]

Sets the PE file header's TimeDateStamp (ld cannot set a chosen one), gives
sections without file data a raw size of 0, checks SizeOfImage when --size is
given and the .game section's place and access, and with --debug-record points the debug data
directory at the CodeView entry that pdbrecord.S placed in the image.
"""
import argparse
import struct
import sys

RSDS_GUID = bytes.fromhex("5437C0DEB1D0E57A9A6E5C4B3D2E1F00")


def sections(data, pe):
    count = struct.unpack_from("<H", data, pe + 6)[0]
    opt_size = struct.unpack_from("<H", data, pe + 20)[0]
    first = pe + 24 + opt_size
    out = []
    for i in range(count):
        off = first + 40 * i
        name = data[off:off + 8].rstrip(b"\0").decode("ascii", "replace")
        vsize, va, rawsize, rawptr = struct.unpack_from("<IIII", data, off + 8)
        flags = struct.unpack_from("<I", data, off + 36)[0]
        out.append((name, va, vsize, rawptr, rawsize, flags))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--stamp", required=True)
    ap.add_argument("--size")
    ap.add_argument("--debug-record", action="store_true")
    a = ap.parse_args()
    data = bytearray(open(a.file, "rb").read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"{a.file}: not a PE image")
    opt = pe + 24
    if struct.unpack_from("<H", data, opt)[0] != 0x20B:
        sys.exit(f"{a.file}: not PE32+")
    struct.pack_into("<I", data, pe + 8, int(a.stamp, 16))
    if a.size:
        size = struct.unpack_from("<I", data, opt + 56)[0]
        if size != int(a.size, 16):
            sys.exit(f"{a.file}: SizeOfImage is 0x{size:08X}, not {a.size}")
    # ld gives uninitialised sections a raw size without file data; say none.
    count = struct.unpack_from("<H", data, pe + 6)[0]
    first = opt + struct.unpack_from("<H", data, pe + 20)[0]
    for i in range(count):
        off = first + 40 * i
        if struct.unpack_from("<I", data, off + 20)[0] == 0:
            struct.pack_into("<I", data, off + 16, 0)
    secs = sections(data, pe)
    game = [s for s in secs if s[0] == ".game"]
    want = 0x20000000 | 0x40000000 | 0x80000000  # execute, read, write
    if game and (game[0][1] != 0x1000 or game[0][3] != 0 or game[0][5] & want != want):
        sys.exit(f"{a.file}: .game is not uninitialised RWX memory at RVA 0x1000")
    if a.debug_record:
        at = data.find(b"RSDS" + RSDS_GUID)
        if at < 0 or data.find(b"RSDS" + RSDS_GUID, at + 1) >= 0:
            sys.exit(f"{a.file}: no single CodeView record")
        entry = at - 28
        rva = None
        for name, va, vsize, rawptr, rawsize, flags in secs:
            if rawptr <= entry and at < rawptr + rawsize:
                rva = va + (entry - rawptr)
        if rva is None:
            sys.exit(f"{a.file}: CodeView record outside the sections")
        typ, size, raw_rva = struct.unpack_from("<III", data, entry + 12)
        if typ != 2 or raw_rva != rva + 28:
            sys.exit(f"{a.file}: the debug entry before the CodeView record is not its own")
        struct.pack_into("<I", data, entry + 24, at)  # PointerToRawData
        struct.pack_into("<II", data, opt + 112 + 6 * 8, rva, 28)
    open(a.file, "wb").write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# make-ico.py OUT.ico IN.png...: a Windows icon holding the PNG pictures as they are
# (Windows Vista and later read PNG entries), the largest last.
import struct
import sys


def size_of(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG")
    width, height = struct.unpack(">II", png[16:24])
    return width, height


def main():
    out, inputs = sys.argv[1], sys.argv[2:]
    pictures = [open(name, "rb").read() for name in inputs]
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = 6 + 16 * len(pictures)
    entries, data = b"", b""
    for png in pictures:
        width, height = size_of(png)
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png),
                               offset + len(data))
        data += png
    with open(out, "wb") as f:
        f.write(header + entries + data)


main()

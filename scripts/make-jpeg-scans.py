#!/usr/bin/env python3
"""Writes progressive grey JPEG files made of one DC scan and then many empty AC scans.

Each empty scan is ten bytes, yet a decoder walks the whole picture once for it: the shape of
file that stalls an unbounded decoder. Used for the image fuzz target's corpus and the image
tests' fixtures.

    make-jpeg-scans.py OUT WIDTH HEIGHT SCANS     one file
    make-jpeg-scans.py --corpus FOLDER            the large corpus files, up to the 8 MiB cap
"""
import struct
import sys


def segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def jpeg(width, height, scans):
    out = bytearray(b"\xff\xd8")
    out += segment(0xDB, b"\x00" + bytes([1] * 64))                               # quantisation table 0
    out += segment(0xC2, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")  # progressive, 1 component
    # One-symbol Huffman tables: DC class 0 codes "difference 0", AC class 1 codes "end of block".
    out += segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    out += segment(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    out += segment(0xDA, b"\x01\x01\x00\x00\x00\x00")                                # DC first scan
    out += bytes(blocks // 8) + (b"\x7f" if blocks % 8 else b"")                  # one "0" bit per block
    empty = segment(0xDA, b"\x01\x01\x00\x01\x3f\x00")                               # AC scan, no data
    out += empty * (scans - 1)
    out += b"\xff\xd9"
    return bytes(out)


# Sizes for the corpus: small pictures with scans up to what the 8 MiB download cap admits.
CORPUS = [(256, 256, 100000), (16, 16, 830000)]


def main(args):
    if len(args) == 2 and args[0] == "--corpus":
        for width, height, scans in CORPUS:
            with open(f"{args[1]}/jpeg-{width}x{height}-{scans}-scans.jpg", "wb") as f:
                f.write(jpeg(width, height, scans))
        return 0
    if len(args) == 4:
        with open(args[0], "wb") as f:
            f.write(jpeg(int(args[1]), int(args[2]), int(args[3])))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main(sys.argv[1:]))

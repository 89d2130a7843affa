#!/usr/bin/env python3
# Window screenshots for the play checks (scripts/play-check.sh, scripts/desktop-check.sh):
#   xwd.py png DUMP OUT.png             xwd's dump of a window as a PNG
#   xwd.py offer DUMP                   exit status 0 when the continue offer is on screen
#   xwd.py close DUMP                   "X Y" of a full-screen ad's close button (status 1: none)
#   xwd.py centroid DUMP R G B Y0 Y1    "X" mean of the pixels of that colour in rows Y0..Y1
#                                       (status 1: none)
import struct, sys, zlib

def read(path):
    data = open(path, "rb").read()
    f = struct.unpack(">25I", data[:100])
    header, width, height, order, bpp, stride, ncolors = f[0], f[4], f[5], f[7], f[11], f[12], f[19]
    masks = f[14:17]
    if bpp != 32:
        sys.exit(f"{path}: {bpp} bits a pixel, only 32 are read here")
    pixels = data[header + 12 * ncolors:]
    endian = "<" if order == 0 else ">"
    def shift(m):
        return (m & -m).bit_length() - 1
    shifts = [shift(m) for m in masks]
    rows = []
    for y in range(height):
        row = struct.unpack(f"{endian}{width}I", pixels[y * stride:y * stride + 4 * width])
        rows.append(bytes(b for p in row for b in ((p & masks[0]) >> shifts[0], (p & masks[1]) >> shifts[1],
                                                  (p & masks[2]) >> shifts[2])))
    return width, height, rows

def png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))

def pixel(rows, x, y):
    return rows[y][3 * x:3 * x + 3]

def near(rgb, want, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, want))

# The continue offer at 540x960: points of the green CONTINUE button near its corners, of the
# grey NO THANKS button and of the panel's dark blue. One green point alone is not enough:
# the crawler's green passes over it often.
OFFER = [((118, 524), (51, 158, 77)), ((422, 524), (51, 158, 77)), ((118, 580), (51, 158, 77)),
         ((422, 580), (51, 158, 77)), ((162, 618), (77, 79, 102)), ((378, 656), (77, 79, 102)),
         ((56, 186), (19, 22, 44)), ((484, 694), (19, 22, 44)), ((80, 470), (19, 22, 44)), ((460, 470), (19, 22, 44))]

# Close buttons of a full-screen ad: the house interstitial's red and the network test ad's.
CLOSE = [(191, 25, 0), (217, 51, 51)]

def close_button(w, h, rows):
    """Centre of the largest solid patch of a close-button red (at least 20x20 pixels), or None."""
    seen = bytearray(w * h)
    best = None
    for y in range(0, h, 4):
        for x in range(0, w, 4):
            if seen[y * w + x] or not any(near(pixel(rows, x, y), c, 12) for c in CLOSE):
                continue
            want = next(c for c in CLOSE if near(pixel(rows, x, y), c, 12))
            stack, count, box = [(x, y)], 0, [x, y, x, y]
            seen[y * w + x] = 1
            while stack:
                px, py = stack.pop()
                count += 1
                box = [min(box[0], px), min(box[1], py), max(box[2], px), max(box[3], py)]
                for nx, ny in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if 0 <= nx < w and 0 <= ny < h and not seen[ny * w + nx] and near(pixel(rows, nx, ny), want, 12):
                        seen[ny * w + nx] = 1
                        stack.append((nx, ny))
            bw, bh = box[2] - box[0] + 1, box[3] - box[1] + 1
            if bw >= 20 and bh >= 20 and count >= bw * bh // 3 and (best is None or count > best[0]):
                best = (count, (box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
    return None if best is None else best[1:]

w, h, rows = read(sys.argv[2])
if sys.argv[1] == "png":
    png(sys.argv[3], w, h, rows)
elif sys.argv[1] == "centroid":
    want = tuple(int(v) for v in sys.argv[3:6])
    xs = [x for y in range(int(sys.argv[6]), min(int(sys.argv[7]), h)) for x in range(w)
          if near(pixel(rows, x, y), want, 8)]
    if not xs:
        sys.exit(1)
    print(sum(xs) // len(xs))
elif sys.argv[1] == "offer":  # exit status 0 when the continue offer is on screen
    sys.exit(0 if all(near(pixel(rows, x, y), c, 16) for (x, y), c in OFFER) else 1)
else:  # close: "X Y" of a full-screen ad's close button, exit status 1 when there is none
    found = close_button(w, h, rows)
    if found is None:
        sys.exit(1)
    print(*found)

#!/usr/bin/env bash
# Plays the whole game in a real window with a scripted mouse: the game runs on a virtual X
# server (Xvfb) with the reference ad server on a free port of 127.0.0.1, and xdotool waits
# out the splash, clicks start, drags the ship from side to side, waits hands off for the
# third hit, accepts the continue (closing the interstitial it brings), plays on, waits for
# the next offer and declines it (closing that interstitial too), then opens ship select and
# picks a ship. A screenshot of the window is taken at every step
# (NN-step.png in OUT_DIR). Not part of the test command: it takes a few minutes of real time.
#
# Usage: scripts/play-check.sh OUT_DIR     (SKX_JOBS=N limits the build's parallel jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: $0 OUT_DIR" >&2; exit 2; }
out=$1

echo "== dependencies"
scripts/deps.sh
scripts/deps.sh --play-check

echo "== build (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${SKX_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target skitterax orbel-ad-server

tmp=$(mktemp -d "${TMPDIR:-/tmp}/skitterax-play-check.XXXXXX")
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$out" "$tmp/data"
rm -f "$out"/[0-9][0-9]-*.png

# wait_for FILE PATTERN: the first line of FILE matching PATTERN (sed -n 's|PATTERN|\1|p'),
# within 10 s.
wait_for() {
  local line _
  for _ in $(seq 100); do
    line=$(sed -n "s|$2|\\1|p" "$1" 2>/dev/null | head -n 1)
    if [ -n "$line" ]; then echo "$line"; return 0; fi
    sleep 0.1
  done
  return 1
}

echo "== reference ad server"
build/apps/orbel-ad-server/orbel-ad-server --host 127.0.0.1 --port 0 --db "$tmp/reports.sqlite" \
  >"$tmp/server.out" 2>"$tmp/server.log" &
pids+=($!)
server=$(wait_for "$tmp/server.out" '^listening on \(http://127\.0\.0\.1:[0-9]*/\)$') ||
  { echo "the ad server did not start" >&2; cat "$tmp/server.log" >&2; exit 1; }
echo "   $server"

echo "== virtual X server"
Xvfb -displayfd 3 -screen 0 1080x1200x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
display=$(wait_for "$tmp/display" '^\([0-9][0-9]*\)$') ||
  { echo "Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
echo "   $DISPLAY"

echo "== skitterax in a 540x960 window (log: $out/game.log)"
SDL_AUDIODRIVER=dummy build/apps/skitterax/skitterax --width 540 --height 960 --data-dir "$tmp/data" \
  --ad-server "$server" >"$out/game.log" 2>&1 &
pids+=($!)
game=${pids[-1]}
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Skitterax$' | head -n 1) || true
[ -n "$window" ] || { echo "no game window within 30 s" >&2; cat "$out/game.log" >&2; exit 1; }
xdotool windowmove "$window" 0 0

# Window screenshots: xwd's dump turned into a PNG, and the colour of one pixel of it.
cat >"$tmp/xwd.py" <<'PY'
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
elif sys.argv[1] == "offer":  # exit status 0 when the continue offer is on screen
    sys.exit(0 if all(near(pixel(rows, x, y), c, 16) for (x, y), c in OFFER) else 1)
else:  # close: "X Y" of a full-screen ad's close button, exit status 1 when there is none
    found = close_button(w, h, rows)
    if found is None:
        sys.exit(1)
    print(*found)
PY
step=0
shot() {  # shot NAME: the window as OUT_DIR/NN-NAME.png
  step=$((step + 1))
  local png
  png=$(printf '%s/%02d-%s.png' "$out" "$step" "$1")
  xwd -silent -id "$window" -out "$tmp/shot.xwd"
  python3 "$tmp/xwd.py" png "$tmp/shot.xwd" "$png"
  echo "   $png"
}
capture() { xwd -silent -id "$window" -out "$tmp/probe.xwd"; }
offer_up() { capture && python3 "$tmp/xwd.py" offer "$tmp/probe.xwd"; }
# wait_offer SECONDS: polls for the continue offer.
wait_offer() {
  local end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do
    kill -0 "$game" 2>/dev/null || { echo "the game ended" >&2; return 1; }
    offer_up && return 0
    sleep 1
  done
  echo "no continue offer within $1 s" >&2
  return 1
}
# close_ads SECONDS QUIET NAME: for up to SECONDS, closes every full-screen ad that shows
# (NAME is a screenshot of the first), and returns once QUIET polls in a row (half a second
# apart) have shown neither an ad nor the continue offer.
close_ads() {
  local end=$((SECONDS + $1)) clear=0 where shown=""
  while [ $SECONDS -lt $end ]; do
    kill -0 "$game" 2>/dev/null || { echo "the game ended" >&2; return 1; }
    capture
    if where=$(python3 "$tmp/xwd.py" close "$tmp/probe.xwd"); then
      [ -n "$shown" ] || { shown=1; shot "$3"; }
      echo "   closing a full-screen ad at $where"
      # shellcheck disable=SC2086
      click $where
      clear=0
    elif python3 "$tmp/xwd.py" offer "$tmp/probe.xwd"; then
      clear=0
    else
      clear=$((clear + 1))
      [ $clear -ge "$2" ] && return 0
    fi
    sleep 0.5
  done
  echo "an ad or the offer still on screen after $1 s" >&2
  return 1
}
click() {  # click X Y (window pixels, origin top left)
  xdotool mousemove --window "$window" "$1" "$2" click 1
}
drag() {  # drag SECONDS: the left button held low on the screen, swept left and right
  local end=$((SECONDS + $1)) x
  xdotool mousemove --window "$window" 270 820 mousedown 1
  while [ $SECONDS -lt $end ]; do
    for x in 230 190 150 190 230 270 310 350 390 350 310 270; do
      xdotool mousemove --window "$window" "$x" 820
      sleep 0.05
    done
  done
}

# The title's buttons, the continue offer's and ship select's, in a 540x960 window.
start=(270 707) ships=(270 841) accept=(270 552) decline=(270 637) ship1=(210 400) back=(140 875)

echo "== playing"
sleep 1
shot splash
sleep 7
shot title
click "${start[@]}"
sleep 1
shot started
drag 6
# Held to one side and then the other: the ship follows the drag.
xdotool mousemove --window "$window" 90 820
sleep 0.5
shot dragged-left
xdotool mousemove --window "$window" 270 820 mousemove --window "$window" 450 820
sleep 0.5
shot dragged-right
drag 6
xdotool mouseup 1
shot released
echo "   hands off until the third hit (about 100 s)"
wait_offer 240
sleep 1
shot continue-offer
click "${accept[@]}"
# The continue is granted once the interstitial (if one is served) has been closed.
close_ads 60 2 continue-ad
# At once: the disruptor's timer counts frames, so at the window's frame rate it comes back
# within two seconds of the new ship, and a ship held still is soon hit.
shot after-continue
drag 8
shot playing-on
xdotool mouseup 1
echo "   hands off until the next third hit"
wait_offer 120
shot second-offer
click "${decline[@]}"
sleep 1
shot declined
# Declining asks for an interstitial too; the title is underneath it.
close_ads 30 10 game-over-ad
sleep 2
shot after-game-over
click "${ships[@]}"
sleep 1
shot ship-select
click "${ship1[@]}"
sleep 1
shot ship-picked
click "${back[@]}"
sleep 1
shot title-with-ship
kill -0 "$game" 2>/dev/null || { echo "the game is no longer running" >&2; exit 1; }
echo "== done: $step screenshots in $out"

#!/usr/bin/env bash
# Plays the whole game in a real window with a scripted mouse: the game runs on a virtual X
# server (Xvfb) with the reference ad server on a free port of 127.0.0.1, and xdotool waits
# out the splash, clicks start, drags the ship from side to side, waits hands off for the
# third hit, accepts the continue, plays on, waits for the next offer and declines it, then
# opens ship select and picks a ship. A screenshot of the window is taken at every step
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
window=$(xdotool search --sync --onlyvisible --name '^Skitterax$' | head -n 1)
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

w, h, rows = read(sys.argv[2])
if sys.argv[1] == "png":
    png(sys.argv[3], w, h, rows)
else:  # pixel X Y: "R G B" of the pixel X from the left, Y from the top
    x, y = int(sys.argv[3]), int(sys.argv[4])
    print(*rows[y][3 * x:3 * x + 3])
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
# is_green X Y: the pixel is the continue button's green (a strong green over red and blue).
is_green() {
  local r g b
  xwd -silent -id "$window" -out "$tmp/probe.xwd"
  read -r r g b < <(python3 "$tmp/xwd.py" pixel "$tmp/probe.xwd" "$1" "$2")
  [ "$g" -gt 120 ] && [ "$g" -gt $((r + 60)) ] && [ "$g" -gt $((b + 40)) ]
}
# wait_offer SECONDS: polls for the continue offer's green CONTINUE button.
wait_offer() {
  local end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do
    kill -0 "$game" 2>/dev/null || { echo "the game ended" >&2; return 1; }
    is_green 270 552 && return 0
    sleep 1
  done
  echo "no continue offer within $1 s" >&2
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
sleep 2
shot after-continue
drag 8
shot playing-on
xdotool mouseup 1
echo "   hands off until the next hit"
wait_offer 120
shot second-offer
click "${decline[@]}"
sleep 1
shot declined
sleep 4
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

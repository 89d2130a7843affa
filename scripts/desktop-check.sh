#!/usr/bin/env bash
# Plays the game in a real window from the keyboard: on a virtual X server (Xvfb), xdotool
# presses Enter on the title, holds Left and then Right and checks that the ship moved each
# way, presses Escape and checks that the game stands still under the pause panel, walks the
# panel's focus down to OPTIONS, resumes with Escape, toggles full screen with F11, off with
# Alt+Enter and on again, and closes the window: its size and the full-screen choice must be
# in the preferences afterwards. A
# screenshot of the window is taken at every step (NN-step.png in OUT_DIR). The ad server
# address points at a closed port of 127.0.0.1: the ads fail quietly. Not part of the test
# command (it takes about half a minute of real time); scripted runs test the same controls.
#
# Usage: scripts/desktop-check.sh OUT_DIR    (SKX_BUILD=DIR: an existing build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: $0 OUT_DIR" >&2; exit 2; }
out=$1
build=${SKX_BUILD:-build}

scripts/deps.sh --play-check
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "${SKX_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target skitterax

tmp=$(mktemp -d "${TMPDIR:-/tmp}/skitterax-desktop-check.XXXXXX")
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
fail() { echo "desktop-check: $*" >&2; exit 1; }

# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
start_xvfb 1280x1024x24 "$tmp"
pids+=("$xvfb_pid")
export DISPLAY=":$display"

SDL_AUDIODRIVER=dummy "$build/apps/skitterax/skitterax" --scene game --width 540 --height 960 \
  --data-dir "$tmp/data" --ad-server http://127.0.0.1:9/ >"$out/game.log" 2>&1 &
pids+=($!)
game=${pids[-1]}
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Skitterax$' | head -n 1) || true
[ -n "$window" ] || { cat "$out/game.log" >&2; fail "no game window within 30 s"; }
xdotool windowmove "$window" 0 0
xdotool windowfocus --sync "$window"

step=0
shot() {  # shot NAME: the window as OUT_DIR/NN-NAME.png
  step=$((step + 1))
  local png
  png=$(printf '%s/%02d-%s.png' "$out" "$step" "$1")
  xwd -silent -id "$window" -out "$tmp/shot.xwd"
  python3 scripts/xwd.py png "$tmp/shot.xwd" "$png"
  echo "   $png"
}
# The ship's x in the window: the mean of its white-blue pixels in the ship's rows.
ship_x() {
  xwd -silent -id "$window" -out "$tmp/probe.xwd"
  python3 scripts/xwd.py centroid "$tmp/probe.xwd" 232 232 255 640 960
}
hold() {  # hold KEY SECONDS
  xdotool keydown --window "$window" "$1"
  sleep "$2"
  xdotool keyup --window "$window" "$1"
}

sleep 2
shot title
xdotool key --window "$window" Return
sleep 1.5
start=$(ship_x) || fail "no ship after Enter"
shot playing
hold Left 0.4
left=$(ship_x) || fail "the ship is gone"
shot steered-left
hold Right 0.8
right=$(ship_x) || fail "the ship is gone"
shot steered-right
echo "   ship x: start $start, after Left $left, after Right $right"
((left < start - 20)) || fail "Left did not move the ship left"
((right > left + 40)) || fail "Right did not move the ship right"

xdotool key --window "$window" Escape
sleep 0.5
shot pause-panel
xwd -silent -id "$window" -out "$tmp/paused-a.xwd"
sleep 1
xwd -silent -id "$window" -out "$tmp/paused-b.xwd"
cmp -s "$tmp/paused-a.xwd" "$tmp/paused-b.xwd" || fail "the picture changed while paused"
xdotool key --window "$window" Down   # shows the focus on RESUME
sleep 0.2
xdotool key --window "$window" Down   # moves it to OPTIONS
sleep 0.3
shot pause-focus-options
xdotool key --window "$window" Escape
sleep 0.5
shot resumed
cmp -s "$tmp/paused-b.xwd" <(xwd -silent -id "$window") && fail "still paused after Escape"

# Full screen: a virtual X server without a window manager keeps the window's size (the
# game draws for the whole screen into it), so no picture of it here: the game's own log
# line and the kept choice tell what happened.
xdotool key --window "$window" F11
sleep 1
grep -q '\[info\] \[platform\] full screen$' "$out/game.log" || fail "F11 did not turn full screen on"
xdotool key --window "$window" alt+Return
sleep 1
grep -q '\[info\] \[platform\] windowed$' "$out/game.log" || fail "Alt+Enter did not turn full screen off"
xdotool key --window "$window" F11
sleep 0.5

kill -TERM "$game"
wait "$game" 2>/dev/null || true
kept() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["entries"][sys.argv[2]]["int"])' \
  "$tmp/data/prefs.json" "$1"; }
[ "$(kept WindowWidth)x$(kept WindowHeight)" = 540x960 ] || fail "the window size was not kept"
[ "$(kept FullScreen)" = 1 ] || fail "the full-screen choice was not kept"
echo "== done: $step screenshots in $out"

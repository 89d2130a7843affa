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
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
start_xvfb 1080x1200x24 "$tmp"
pids+=("$xvfb_pid")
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

# Window screenshots: xwd's dump turned into a PNG, and what is on it (scripts/xwd.py).
xwd_py=scripts/xwd.py
step=0
shot() {  # shot NAME: the window as OUT_DIR/NN-NAME.png
  step=$((step + 1))
  local png
  png=$(printf '%s/%02d-%s.png' "$out" "$step" "$1")
  xwd -silent -id "$window" -out "$tmp/shot.xwd"
  python3 "$xwd_py" png "$tmp/shot.xwd" "$png"
  echo "   $png"
}
capture() { xwd -silent -id "$window" -out "$tmp/probe.xwd"; }
offer_up() { capture && python3 "$xwd_py" offer "$tmp/probe.xwd"; }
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
    if where=$(python3 "$xwd_py" close "$tmp/probe.xwd"); then
      [ -n "$shown" ] || { shown=1; shot "$3"; }
      echo "   closing a full-screen ad at $where"
      # shellcheck disable=SC2086
      click $where
      clear=0
    elif python3 "$xwd_py" offer "$tmp/probe.xwd"; then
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
start=(270 707) ships=(270 841) accept=(270 552) decline=(270 637) ship1=(210 400) back=(140 809)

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

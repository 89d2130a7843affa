#!/usr/bin/env bash
# Main-thread CPU per frame, by phase of the game (title, play, offer, interstitial up, game
# over): p50, p99 and max over the scripted game with ads (tests/fixtures/input/session-with-ads.json),
# against the reference ad server on 127.0.0.1 with house ads forced for banners and
# interstitials through the server's catalogue. The goal is no frame over 4 ms.
# Headless at FPS frames a second, or with "window" in a 540x960 window on a virtual X server
# (Xvfb; the window is paced by the display, 60 frames a second there, and the measure takes
# in drawing and presenting; it runs in real time, about two and a half minutes).
# Usage: scripts/frame-histogram.sh [FPS|window] (default 60). SKX_BUILD_DIR picks the build (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-60}
build=${SKX_BUILD_DIR:-build}
tmp=$(mktemp -d)
server_pid=
xvfb_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$tmp"' EXIT

# shellcheck source=scripts/house-ad-server.sh
source scripts/house-ad-server.sh
start_house_server "$build" "$tmp"

mkdir "$tmp/data"
game=("$build/apps/skitterax/skitterax" --ad-server "$server" --seed 1 --data-dir "$tmp/data"
  --input tests/fixtures/input/session-with-ads.json --frame-times "$tmp/times.jsonl")
if [ "$mode" = window ]; then
  # shellcheck source=scripts/xvfb.sh
  source scripts/xvfb.sh
  start_xvfb 1080x1200x24 "$tmp"
  # The scripted game is over by frame 8,100 at 60 frames a second; 9,000 leave it some game over.
  DISPLAY=":$display" SDL_AUDIODRIVER=dummy "${game[@]}" --width 540 --height 960 --frames 9000 2>"$tmp/game.log" ||
    { echo "the game run failed:" >&2; tail "$tmp/game.log" >&2; exit 1; }
else
  "${game[@]}" --headless --ads --fps "$mode" --frames $((mode * 200)) 2>"$tmp/game.log" ||
    { echo "the game run failed:" >&2; tail "$tmp/game.log" >&2; exit 1; }
fi

[ -n "${SKX_KEEP_TIMES:-}" ] && cp "$tmp/times.jsonl" "$SKX_KEEP_TIMES"
python3 - "$tmp/times.jsonl" <<'PY'
import json, sys
phases = {}
for line in open(sys.argv[1]):
    d = json.loads(line)
    phases.setdefault(d["phase"], []).append((d["cpuMicros"] / 1000.0, d["frame"]))
def pct(v, p):
    return v[min(len(v) - 1, int(p / 100.0 * len(v)))]
print(f"{'phase':<16}{'frames':>8}{'p50 ms':>10}{'p99 ms':>10}{'max ms':>10}  (at frame)")
worst = 0.0
for name in ["title", "play", "offer", "interstitial up", "game over"]:
    v = sorted(phases.get(name, []))
    if not v:
        print(f"{name:<16}{0:>8}")
        continue
    worst = max(worst, v[-1][0])
    print(f"{name:<16}{len(v):>8}{pct(v, 50)[0]:>10.3f}{pct(v, 99)[0]:>10.3f}{v[-1][0]:>10.3f}  ({v[-1][1]})")
print(f"worst frame {worst:.3f} ms: " + ("within" if worst <= 4.0 else "over") + " the 4 ms goal")
PY

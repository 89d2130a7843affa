#!/usr/bin/env bash
# Main-thread CPU per frame, by phase of the game (title, play, offer, interstitial up, game
# over): p50, p99 and max over the scripted game with ads (tests/fixtures/input/session-with-ads.json),
# headless, against the reference ad server on 127.0.0.1 with house ads forced for banners and
# interstitials through the server's catalogue. The goal is no frame over 4 ms.
# Usage: scripts/frame-histogram.sh [FPS] (default 60). SKX_BUILD_DIR picks the build (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
fps=${1:-60}
build=${SKX_BUILD_DIR:-build}
tmp=$(mktemp -d)
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$tmp"' EXIT

# shellcheck source=scripts/house-ad-server.sh
source scripts/house-ad-server.sh
start_house_server "$build" "$tmp"

mkdir "$tmp/data"
"$build/apps/skitterax/skitterax" --headless --ads --ad-server "$server" --fps "$fps" --frames $((fps * 200)) --seed 1 \
  --data-dir "$tmp/data" --input tests/fixtures/input/session-with-ads.json \
  --frame-times "$tmp/times.jsonl" 2>"$tmp/game.log" || { echo "the game run failed:" >&2; tail "$tmp/game.log" >&2; exit 1; }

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

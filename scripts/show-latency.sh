#!/usr/bin/env bash
# Frames from the ask to a preloaded house interstitial on screen: the scripted game with ads
# (tests/fixtures/input/session-with-ads.json: one show on the continue offer's accept, one on
# its decline) run headless with RUNS seeds against the reference ad server on 127.0.0.1, house
# ads forced through its catalogue. The ask is the frame whose script call presses the offer's
# button; the show is the frame after which the game's state says the interstitial is up.
# Usage: scripts/show-latency.sh [FPS] [RUNS] (defaults 60 and 10: 20 shows). SKX_BUILD_DIR picks the build.
set -euo pipefail
cd "$(dirname "$0")/.."
fps=${1:-60}
runs=${2:-10}
build=${SKX_BUILD_DIR:-build}
tmp=$(mktemp -d)
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$tmp"' EXIT

# shellcheck source=scripts/house-ad-server.sh
source scripts/house-ad-server.sh
start_house_server "$build" "$tmp"

for seed in $(seq "$runs"); do
  rm -rf "$tmp/data" && mkdir "$tmp/data"
  "$build/apps/skitterax/skitterax" --headless --ads --ad-server "$server" --fps "$fps" --frames $((fps * 200)) \
    --seed "$seed" --data-dir "$tmp/data" --input tests/fixtures/input/session-with-ads.json \
    --dump "$tmp/run-$seed.jsonl" --dump-every 1000000 2>"$tmp/game-$seed.log" ||
    { echo "the game run with seed $seed failed:" >&2; tail "$tmp/game-$seed.log" >&2; exit 1; }
done

python3 - "$fps" "$tmp"/run-*.jsonl <<'PY'
import json, sys
fps, files = sys.argv[1], sys.argv[2:]
latencies = []
for path in files:
    previous = None
    for line in open(path):
        d = json.loads(line)
        awaited = d.get("awaited")
        if awaited is None:
            continue
        # The script's call runs in the frame after the previous await was met.
        if "interstitialUp" in awaited and "true" in awaited and previous is not None:
            latencies.append(d["frame"] - (previous + 1))
        previous = d["frame"]
latencies.sort()
if not latencies:
    sys.exit("no interstitial was shown")
print(f"{fps} fps, {len(latencies)} shows: frames from the ask to on screen "
      f"min {latencies[0]}, median {latencies[len(latencies) // 2]}, max {latencies[-1]}")
print("within" if latencies[-1] <= 3 else "over", "the goal of 3 frames")
PY

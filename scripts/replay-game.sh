#!/usr/bin/env bash
# Replays the scripted whole game (tests/game/combat/fixtures/whole-game.json, seed 7):
# start, a minute of sweeping with auto-fire, then hands off until the third hit. Writes
# screenshots at a few frames and the dump's last frame, and adds up the points awarded
# (from what was shot down or worn away, frame by frame) to compare with the final score.
# Usage: scripts/replay-game.sh [OUT_DIR] [-- extra skitterax args]
# SKX_BUILD_DIR picks the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/skitterax-replay}
shift $(( $# < 1 ? $# : 1 ))
[ "${1:-}" = "--" ] && shift
script=tests/game/combat/fixtures/whole-game.json
frames=11500  # the third hit near 8700, then the continue offer runs out (15 s)

build=${SKX_BUILD_DIR:-build}
[ -x "$build/apps/skitterax/skitterax" ] || {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target skitterax
}
rm -rf "$out"
mkdir -p "$out"
fifo="$out/dump.fifo"
mkfifo "$fifo"
trap 'rm -f "$fifo"' EXIT

shots=()
for f in 600 3000 4060 8050 8100 9000; do shots+=(--screenshot "$f:$out/frame-$f.png"); done
echo "== seed 7, $frames frames, input $script -> $out"
"$build/apps/skitterax/skitterax" --headless --scene game --frames "$frames" --seed 7 --input "$script" \
  --data-dir "$out/data" --dump "$fifo" "${shots[@]}" "$@" 2>"$out/run.log" &
game=$!

python3 - "$fifo" "$out/last-frame.json" <<'PY'
import json, sys
points = {"hedge": 50, "Tail": 150, "Head": 200, "disruptor": 300}
awards = dict.fromkeys(points, 0)
prev, end, cleared, nuke, last = None, None, 0, False, None
for line in open(sys.argv[1]):
    d = json.loads(line)
    last = line
    s, c = d["state"], d["state"]["controller"]
    nuke = nuke or any(o["name"] == "RoboNuke(Clone)" for o in d["objects"])
    if prev is not None and end is None:
        pc = prev["controller"]
        hedges = {h["id"]: h["hitCnt"] for h in s["hedges"]}
        known = {h["id"] for h in prev["hedges"]}
        awards["hedge"] += sum(n for i, n in hedges.items() if i not in known)
        for h in prev["hedges"]:
            now = hedges.get(h["id"])
            if now is None:
                awards["hedge"] += 1 if h["hitCnt"] == 1 and not pc["newGame"] else 0
            elif now > h["hitCnt"]:
                awards["hedge"] += now - h["hitCnt"]
        if not (pc["nextLevelorHit"] or pc["newGame"] or pc["GameOver"]):
            ids = {g["id"] for g in s["segments"]}
            for g in prev["segments"]:
                awards[g["tag"]] += g["id"] not in ids
            pd, nd = prev["disruptor"], s["disruptor"]
            if pd is not None and prev["ship"] is not None and (nd is None or nd["id"] != pd["id"]):
                awards["disruptor"] += 1
        if c["x"] > pc["x"] >= 1 and not pc["nextLevelorHit"] and not pc["GameOver"]:
            cleared += 1
        if c["GameOver"] and not pc["GameOver"]:
            end = c
    prev = s
open(sys.argv[2], "w").write(last or "")
if end is None:
    sys.exit("the game did not end within the frames run")
total = sum(points[k] * n for k, n in awards.items())
print(f"awards {awards}; sum {total}; final score {end['score']}; hits {end['hit']}; waves cleared {cleared}")
if nuke:
    print("note: a RoboNuke came; its hedge wear counts as hits here")
ok = total == end["score"] and end["hit"] == 3 and cleared >= 1
print("OK: the score is the sum of the points awarded" if ok else "MISMATCH")
sys.exit(0 if ok else 1)
PY
wait "$game"
echo "screenshots: $(ls "$out"/*.png | tr '\n' ' ')"

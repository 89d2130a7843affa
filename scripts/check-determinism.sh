#!/usr/bin/env bash
# Runs the same headless game twice (same seed, same input script, fresh data folders) and
# checks that the two dumps are byte-identical, then says what the run played. The default
# script, tests/fixtures/input/taps-and-drags.json, plays a whole game: drags and a second
# finger, three ships lost, the continue taken, the next loss declined, back to the title;
# with it the check also fails unless the dump shows exactly that. Usage:
#   scripts/check-determinism.sh [SCRIPT.json] [FRAMES] [SEED] [-- extra skitterax args]
set -euo pipefail
cd "$(dirname "$0")/.."
default_script=tests/fixtures/input/taps-and-drags.json
script=${1:-$default_script}
frames=${2:-20000}
seed=${3:-7}
shift $(( $# < 3 ? $# : 3 ))
[ "${1:-}" = "--" ] && shift

[ -x build/apps/skitterax/skitterax ] || {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target skitterax
}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for run in a b; do
  echo "== run $run: seed $seed, $frames frames, input $script"
  # Exit code 3: the run ended with the script still waiting for an "await".
  build/apps/skitterax/skitterax --headless --scene game --frames "$frames" --seed "$seed" --input "$script" \
    --data-dir "$out/$run-data" --dump "$out/$run.jsonl" --dump-every 10 "$@" 2>"$out/$run.log" || {
    code=$?
    echo "run $run failed with exit code $code$([ $code = 3 ] && echo ': the script was still waiting; give more frames')"
    tail -5 "$out/$run.log"
    exit 1
  }
done
if cmp -s "$out/a.jsonl" "$out/b.jsonl"; then
  echo "identical: $(wc -l <"$out/a.jsonl") dumped frames, $(wc -c <"$out/a.jsonl") bytes"
else
  echo "DIFFERENT dumps:"; cmp "$out/a.jsonl" "$out/b.jsonl" || true
  exit 1
fi

whole=$([ "$script" = "$default_script" ] && echo 1 || echo 0)
python3 - "$out/a.jsonl" "$whole" <<'PY'
import json, sys
hits, offers, continued, over, score, last = [], 0, False, None, 0, None
prev_hit, prev_offer = 0, False
for line in open(sys.argv[1]):
    d = json.loads(line)
    c = d["state"].get("controller")
    if c is None:
        continue
    offer = d["state"].get("frontend", {}).get("continue") is not None
    if c["hit"] != prev_hit:
        hits.append(c["hit"])
    if offer and not prev_offer:
        offers += 1
    continued = continued or (offers >= 1 and c["hit"] == 2 and prev_hit == 3)
    if c["GameOver"] and offers and over is None:
        over = d["frame"]
    prev_hit, prev_offer, score, last = c["hit"], offer, c["score"], d["frame"]
print(f"played: hit counts {hits}, {offers} continue offer(s), continue taken: {continued}, "
      f"game over at frame {over}, score {score}, last frame {last}")
if sys.argv[2] == "1" and not (offers == 2 and continued and over is not None and hits[:3] == [1, 2, 3]):
    print("the default script should play a whole game: three ships lost, a continue, a declined offer")
    sys.exit(1)
PY

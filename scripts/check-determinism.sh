#!/usr/bin/env bash
# Runs the same headless game twice (same seed, same input script, fresh data folders) and
# checks that the two dumps are byte-identical. Usage:
#   scripts/check-determinism.sh [SCRIPT.json] [FRAMES] [SEED] [-- extra skitterax args]
set -euo pipefail
cd "$(dirname "$0")/.."
script=${1:-tests/fixtures/input/taps-and-drags.json}
frames=${2:-3000}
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
  build/apps/skitterax/skitterax --headless --scene game --frames "$frames" --seed "$seed" --input "$script" \
    --data-dir "$out/$run-data" --dump "$out/$run.jsonl" "$@" 2>"$out/$run.log"
done
if cmp -s "$out/a.jsonl" "$out/b.jsonl"; then
  echo "identical: $(wc -l <"$out/a.jsonl") dumped frames, $(wc -c <"$out/a.jsonl") bytes"
else
  echo "DIFFERENT dumps:"; cmp "$out/a.jsonl" "$out/b.jsonl" || true
  exit 1
fi

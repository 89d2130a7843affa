#!/usr/bin/env bash
# Memory over a long headless run with ads: starts the reference ad server on 127.0.0.1 and the
# game headless with ads for SOAK_SECONDS (default 3600), samples the game's resident memory
# every SOAK_EVERY seconds (default 10), and prints the figures: at start, after the first
# minute (the first game played and the caches filled), the medians of the first and second
# halves, at the end, and the spread after the first minute (flat: within 2 MiB).
# SOAK_WINDOW=1 runs the game in a real window on a virtual X server (Xvfb) instead, resting on
# its title and demo with the ads on, for the window's own memory (the renderer, fonts,
# textures). Not part of the test command. BUILD names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
seconds=${SOAK_SECONDS:-3600}
every=${SOAK_EVERY:-10}
work=$(mktemp -d)
server=""
game=""
xserver=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  [ -n "$xserver" ] && kill "$xserver" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$((20000 + RANDOM % 20000))
"$build/apps/orbel-ad-server/orbel-ad-server" --host 127.0.0.1 --port "$port" --db "$work/reports.sqlite" \
  --seed 1 > "$work/server.log" 2>&1 &
server=$!
sleep 1
# A soak against no server measures the ads failing, not the ads: stop at once instead.
kill -0 "$server" 2>/dev/null || { echo "soak: the ad server did not start"; cat "$work/server.log"; exit 1; }
if [ "${SOAK_WINDOW:-0}" = 1 ]; then
  display=":$((100 + RANDOM % 800))"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xserver=$!
  sleep 1
  DISPLAY=$display "$build/apps/skitterax/skitterax" --data-dir "$work/data" \
    --ad-server "http://127.0.0.1:$port/" > "$work/game.log" 2>&1 &
else
  "$build/apps/skitterax/skitterax" --headless --ads --scene game --frames 100000000000 --fps 60 --seed 1 \
    --data-dir "$work/data" --ad-server "http://127.0.0.1:$port/" > "$work/game.log" 2>&1 &
fi
game=$!

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$game/status" 2>/dev/null || echo 0; }
samples=()
for ((t = 0; t <= seconds; t += every)); do
  kill -0 "$game" 2>/dev/null || { echo "soak: the game ended early"; tail -n 20 "$work/game.log"; exit 1; }
  samples+=("$(rss_kib)")
  sleep "$every"
done

printf '%s\n' "${samples[@]}" | awk -v every="$every" '
  { rss[NR] = $1 / 1024 }
  function median(from, to,   n, i, j, v, tmp) {
    n = 0
    for (i = from; i <= to; i++) v[++n] = rss[i]
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { tmp = v[i]; v[i] = v[j]; v[j] = tmp }
    return v[int((n + 1) / 2)]
  }
  END {
    settled = int(60 / every) + 1; if (settled > NR) settled = NR
    half = int((NR + settled) / 2)
    lo = hi = rss[settled]
    for (i = settled; i <= NR; i++) { if (rss[i] < lo) lo = rss[i]; if (rss[i] > hi) hi = rss[i] }
    printf "soak: %d samples over %d s\n", NR, (NR - 1) * every
    printf "  RSS at start %.1f MiB, after the first minute %.1f MiB\n", rss[1], rss[settled]
    printf "  median first half %.1f MiB, second half %.1f MiB, at the end %.1f MiB\n", median(settled, half), median(half, NR), rss[NR]
    printf "  spread after the first minute %.1f MiB (min %.1f, max %.1f)\n", hi - lo, lo, hi
  }'

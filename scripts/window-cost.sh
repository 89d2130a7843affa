#!/usr/bin/env bash
# What a window costs under a virtual X server (Xvfb), paced at 60 by its 0 Hz display:
# process CPU per frame over a run's steady part (a run of FRAMES minus a run of the first
# 240, so start-up is left out), peak RSS, and the main thread's CPU per frame (p50 / max) over
# that part. Scenes: "title" (the game's title, 540 x 960, no ad server), "interstitial"
# (orbel-adview's house interstitial from assets/adserver, 1080 x 1920), or the yardstick to
# give beside them: "bare" (bench/window: a 1080 x 1920 window that only clears and presents;
# it writes no frame times) or "bare-small" (the same at 540 x 960).
# Usage: scripts/window-cost.sh title|interstitial|bare|bare-small [FRAMES] (default 540). SKX_BUILD_DIR picks
# the build (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
scene=${1:?title or interstitial}
frames=${2:-540}
build=${SKX_BUILD_DIR:-build}
tmp=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$tmp"' EXIT

# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
start_xvfb 1080x1920x24 "$tmp"

case $scene in
  title) program=("$build/apps/skitterax/skitterax" --ad-server http://127.0.0.1:9/ --width 540 --height 960) ;;
  interstitial) program=("$build/apps/orbel-adview/orbel-adview" --type interstitial --catalog assets/adserver) ;;
  bare) program=("$build/bench/window/skx_bare_window" 1080 1920) ;;
  bare-small) program=("$build/bench/window/skx_bare_window" 540 960) ;;
  *) echo "unknown scene $scene" >&2; exit 2 ;;
esac

# run FRAMES NAME: the process's CPU seconds and peak RSS (KiB) into $tmp/NAME.time
run() {
  mkdir -p "$tmp/data-$2"
  local data=()
  [ "$scene" = title ] && data=(--data-dir "$tmp/data-$2")
  local args=("${data[@]}" --frames "$1" --frame-times "$tmp/$2.jsonl")
  case $scene in bare*) args=("$1") ;; esac
  DISPLAY=":$display" SDL_AUDIODRIVER=dummy /usr/bin/time -f "%U %S %M" -o "$tmp/$2.time" \
    "${program[@]}" "${args[@]}" 2>"$tmp/$2.log" >/dev/null ||
    { echo "the run failed:" >&2; tail "$tmp/$2.log" >&2; exit 1; }
}
run 240 start
run "$frames" whole
python3 - "$tmp" "$frames" <<'PY'
import json, sys
tmp, frames = sys.argv[1], int(sys.argv[2])
def cpu(name):
    u, s, rss = open(f"{tmp}/{name}.time").read().split()
    return float(u) + float(s), int(rss)
start, _ = cpu("start")
whole, rss = cpu("whole")
steady = frames - 240
line = f"process CPU {(whole - start) * 1000 / steady:.2f} ms a frame over frames 241-{frames}; peak RSS {rss / 1024:.0f} MiB"
try:
    main = sorted(json.loads(l)["cpuMicros"] / 1000 for l in open(f"{tmp}/whole.jsonl") if json.loads(l)["frame"] > 240)
    line += f"; main thread p50 {main[len(main) // 2]:.2f} ms, max {main[-1]:.2f} ms"
except FileNotFoundError:
    pass
print(line)
PY

#!/usr/bin/env bash
# The balance sweep: scripted players (idle; a finger held at the spawn point; steering
# under the nearest segment; bottom-row hunters of the disruptor with 0.2 and 0.3 s
# reactions; parking and holding on a 5 × 3 grid of the ship's zone) play the real game
# headless, 8 seeds each at 60 and 144 frames a second, and the figures are printed as a
# Markdown table. Not part of the test command (it takes minutes); the test command runs
# one short fixed-seed sweep (ctest -R balance).
# Usage: scripts/balance.sh [skx_balance options, e.g. --seeds 3 --policies steer --jobs 4]
# SKX_BUILD_DIR picks the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SKX_BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target skx_balance
exec "$build/bench/balance/skx_balance" "$@"

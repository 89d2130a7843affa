#!/usr/bin/env bash
# Builds the game and starts it in a window, with the reference ad server running in the
# background on 127.0.0.1:8642 (the address the shipped ad settings point at). The server
# stops when the game ends. Installs missing packages first. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== dependencies"
scripts/deps.sh

echo "== build (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(skitterax)
grep -q 'orbel-ad-server' build/build.ninja && targets+=(orbel-ad-server)
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"

server_pid=
stop_server() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; true; }
trap stop_server EXIT

if [ -x build/apps/orbel-ad-server/orbel-ad-server ]; then
  data=${XDG_DATA_HOME:-$HOME/.local/share}/skitterax
  mkdir -p "$data"
  echo "== ad server on http://127.0.0.1:8642/ (log: $data/orbel-ad-server.log)"
  build/apps/orbel-ad-server/orbel-ad-server --port 8642 --db "$data/orbel-ad-server.sqlite" \
    >"$data/orbel-ad-server.log" 2>&1 &
  server_pid=$!
fi

echo "== skitterax"
build/apps/skitterax/skitterax "$@"

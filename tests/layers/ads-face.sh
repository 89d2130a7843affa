#!/usr/bin/env bash
# Fails, naming each file and line, when game/ or apps/ include a header of the ad framework
# that is not its public face: ads/facade/ (the facade, its events, the providers, inspection,
# cache files) and ads/vocabulary/ (the names and settings an integrator uses).
set -euo pipefail
root=${1:?usage: ads-face.sh SOURCE_DIR}
cd "$root"
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]ads/' game apps --include='*.h' --include='*.cpp' || true)
if [ -z "$found" ]; then
  echo "game/ and apps/ include no header of ads/: the pattern no longer matches" >&2
  exit 1
fi
outside=$(echo "$found" | grep -vE '[<"]ads/(facade|vocabulary)/[A-Za-z0-9_]+\.h[>"]' || true)
if [ -n "$outside" ]; then
  echo "game/ and apps/ include ad framework headers outside its face (ads/facade/, ads/vocabulary/):" >&2
  echo "$outside" >&2
  exit 1
fi
echo "every ad framework header game/ and apps/ include ($(echo "$found" | wc -l)) is of its face"

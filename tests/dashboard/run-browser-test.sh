#!/usr/bin/env bash
# Runs dashboard.test.mjs: installs playwright-core from package-lock.json into WORK (once
# per lock file), then drives Debian's chromium. Exits 77 (skipped) when chromium, node or
# npm is missing; scripts/deps.sh --tests installs them.
# Usage: run-browser-test.sh WORK SERVER_EXE CATALOGUE_FOLDER
set -euo pipefail
for tool in chromium node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/deps.sh --tests installs it)"
    exit 77
  fi
done
here=$(cd "${0%/*}" && pwd)
work=$1 server=$2 catalogue=$3

mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here/dashboard.test.mjs" "$work/"
# npm ci only when the lock changed: a machine that has installed once runs offline.
if ! cmp -s "$work/package-lock.json" "$work/node_modules/.installed-lock.json" 2>/dev/null; then
  (cd "$work" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
  cp "$work/package-lock.json" "$work/node_modules/.installed-lock.json"
fi
cd "$work"
exec node dashboard.test.mjs "$server" "$catalogue" "$work/pictures"

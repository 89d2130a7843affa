#!/usr/bin/env bash
# Installs the Debian packages the build needs (and, with --tests, those the tests need,
# Chromium and Node for the dashboard's browser test and the install test's curl and Debian
# packaging tools among them;
# with --play-check, the virtual X server and mouse tools scripts/play-check.sh drives the
# window with, which no build or test needs). Safe to run twice: packages already present
# are left alone.
set -euo pipefail

build_pkgs=(build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev libpugixml-dev nlohmann-json3-dev libcpp-httplib-dev
  libcli11-dev libsqlite3-dev libmicrohttpd-dev libpq-dev libjpeg62-turbo-dev libpixman-1-dev fonts-dejavu-core)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev libssl-dev clang libclang-rt-14-dev
  mono-runtime mono-mcs postgresql chromium nodejs npm curl dpkg-dev file)
play_check_pkgs=(xvfb xdotool x11-apps)

pkgs=("${build_pkgs[@]}")
[ "${1:-}" = "--tests" ] && pkgs+=("${test_pkgs[@]}")
[ "${1:-}" = "--play-check" ] && pkgs+=("${play_check_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  # Node may come from another source than Debian (its own nodejs package carries npm, and
  # Debian's npm conflicts with it): a working node and npm on PATH are enough.
  if [ "$p" = nodejs ] || [ "$p" = npm ]; then
    command -v node >/dev/null && command -v npm >/dev/null && continue
  fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#pkgs[@]} packages present"
  exit 0
fi

echo "deps: installing ${missing[*]}"
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

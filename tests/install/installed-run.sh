#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the installed tree to another folder,
# hides the checkout (source and build) from the programs in a mount namespace of their
# own, and runs the installed game headless and the installed ad server from a third
# folder: both must find their data beside themselves. Then checks the Debian packages.
# Usage: installed-run.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
tmp=$(mktemp -d /tmp/skx-install.XXXXXX)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "installed-run: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/stage" >"$tmp/install.log" || { cat "$tmp/install.log" >&2; fail "install failed"; }
mv "$tmp/stage" "$tmp/moved"
prefix=$tmp/moved
for f in bin/skitterax bin/orbel-ad-server share/skitterax/assets/sprites/ship-0.txt \
         share/skitterax/assets/adserver/catalog.json share/applications/skitterax.desktop \
         share/icons/hicolor/256x256/apps/skitterax.png lib/systemd/system/orbel-ad-server.service; do
  [[ -e $prefix/$f ]] || fail "not installed: $f"
done
grep -q "^ExecStart=$tmp/stage/bin/orbel-ad-server " "$prefix/lib/systemd/system/orbel-ad-server.service" ||
  fail "the unit does not name the installed server"

# Runs a command with the checkout out of sight (an empty folder mounted over it) where the
# system allows a mount namespace; elsewhere as it is.
hide=()
if unshare -m true 2>/dev/null; then
  # The build first: it may lie inside the source folder, which hides it in turn.
  hide=(unshare -m sh -c 'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && shift 2 && exec "$@"' sh "$build" "$source")
else
  echo "installed-run: no mount namespace here; the checkout stays visible" >&2
fi

mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere"
"${hide[@]}" "$prefix/bin/skitterax" --version | grep -q '^skitterax ' || fail "skitterax --version"
env -u SKX_ASSETS XDG_DATA_HOME="$tmp/xdg" "${hide[@]}" "$prefix/bin/skitterax" --headless --scene game \
  --frames 30 --dump run.jsonl --screenshot 20:title.png 2>game.log || { cat game.log >&2; fail "the installed game failed"; }
if grep -E 'no folder|skipped|not found|cannot' game.log >&2; then fail "the installed game missed its data"; fi
grep -q '"Title(Clone)"' run.jsonl || fail "no title in the installed game's run"
[[ -s title.png ]] || fail "no screenshot"

"${hide[@]}" "$prefix/bin/orbel-ad-server" --port 0 --db "$tmp/elsewhere/reports.sqlite" >server.out 2>server.log &
server_pid=$!
for _ in $(seq 100); do grep -q '^listening on ' server.out && break; sleep 0.1; done
url=$(sed -n 's/^listening on //p' server.out)
[[ $url == http://127.0.0.1:* ]] || { cat server.log >&2; fail "the installed server did not start"; }
curl -sf -o banner.png "${url}AppAds/Images/banner-skitterax-sheet.png" || fail "the installed server has no catalogue"
[[ -s banner.png ]] || fail "empty catalogue image"
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=

# The Debian packages: the game with its desktop entry, the server with its unit.
if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  cpack -G DEB -B "$tmp/packages" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
  game=$(ls "$tmp"/packages/skitterax_*.deb) || fail "no game package"
  server=$(ls "$tmp"/packages/orbel-ad-server_*.deb) || fail "no server package"
  game_files=$(dpkg-deb -c "$game")
  server_files=$(dpkg-deb -c "$server")
  grep -q './usr/share/applications/skitterax.desktop' <<<"$game_files" || fail "game package without its desktop entry"
  grep -q './usr/bin/skitterax$' <<<"$game_files" || fail "game package without the game"
  grep -q './usr/lib/systemd/system/orbel-ad-server.service' <<<"$server_files" || fail "server package without its unit"
  grep -q 'Depends:.*libsdl2' <<<"$(dpkg-deb -I "$game")" || fail "game package without its library dependencies"
  grep -q 'postinst' <<<"$(dpkg-deb -I "$server")" || fail "server package without its postinst"
  dpkg-deb -x "$server" "$tmp/unpacked"
  grep -q '^ExecStart=/usr/bin/orbel-ad-server ' "$tmp/unpacked/usr/lib/systemd/system/orbel-ad-server.service" ||
    fail "the packaged unit does not name /usr/bin/orbel-ad-server"
else
  echo "installed-run: dpkg-dev missing; the packages are not checked" >&2
fi
echo "installed-run: passed"

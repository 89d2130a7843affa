#!/usr/bin/env bash
# Remakes every picture of the game the README shows, in docs/pictures/, and prints what it
# wrote. Builds what it needs in build/ first (as scripts/play.sh does).
#
# The game's pictures come from one headless run: tests/fixtures/input/pictures.json, seed 5,
# 60 frames a second, 540x960, starting at the splash, in a fresh data folder holding a best
# score of 52 000 and one installed sibling game (Cobalt Kites), with the reference ad server
# running on a free port of 127.0.0.1 and the game pointed at it. The script's timeline:
#    120 splash              660 options open         780 options closed
#    600 title               840 ship select          900 ship 3 picked
#   1000 Tumblerock's panel 1100 panel closed        1140 back to the title
#   1200 start, 1230-2000 a finger sweeps the ship from side to side (auto-fire)
#   1600 the HUD; 1601 the same moment on a 1080x1920 screen, 1602 back to 540x960
#   hands off from 2000: hits near 3280, 5380 and 7460, the continue offer from 7520
# Before a picture is kept, the run's dump is read at its frame to check that the screen is
# the one the picture is named after, and no scripted press may miss its button.
#
# The house ads come from orbel-adview and the reference server's catalogue
# (assets/adserver): the interstitial at 1080x1920 and 1920x1080, the banner over the title.
# The dashboard's picture is the server's /dashboard/ in chromium after six headless sessions
# with ads (needs chromium: scripts/deps.sh --tests).
#
# The ads in the game come from two headless runs with ads (--ads) of the game scene in one
# fresh data folder, against a second reference server whose catalogue names house ads for
# banners and the network for interstitials: the first start's title with its house banner,
# then the second start, which opens with the simulated network's interstitial. Their
# frames depend on answers over 127.0.0.1, so the dump must show the ad before the picture
# is kept.
#
# The ad inspector comes from one more headless run with ads of the game scene, in a fresh
# data folder against that server (tests/fixtures/input/inspector-pictures.json): the title
# with its banner, F2 at frame 200, the overlay at 540x960 (frame 300) and, after a screen
# change, at 1080x1920 (frame 302); the dump must carry state.inspector at both.
#
# The pause panel comes from a headless run of tests/fixtures/input/pause-pictures.json
# (seed 5, 60 fps, 540x960, the game scene): Enter starts a game, the ship flies left and
# fires, the window loses the focus at frame 300, and two presses of Down put the focus on
# OPTIONS; the dump must show the pause (and the focus) at the pictures' frames.
#
# Usage: scripts/make-pictures.sh          (SKX_JOBS=N limits the build's parallel jobs)
#        scripts/make-pictures.sh --list   prints the pictures it makes, one name a line
set -euo pipefail
cd "$(dirname "$0")/.."

out=docs/pictures
script=tests/fixtures/input/pictures.json
seed=5
fps=60
frames=7640
dump_every=20  # every checked frame below is a multiple of it

# name, frame, width x height, what the dump must show at that frame
game_pictures=(
  "splash-540x960.png      120 540x960   splash"
  "title-540x960.png       600 540x960   title"
  "options-540x960.png     720 540x960   options"
  "ship-select.png         960 540x960   shipSelect"
  "ship-select-promotion.png 1040 540x960 promotion"
  "hud-540x960.png         1600 540x960  play"
  "hud-1080x1920.png       1601 1080x1920 -"
  "continue-540x960.png    7640 540x960  continue"
)

# name, size, the event orbel-adview must raise, its arguments
house_pictures=(
  "house-interstitial-1080x1920.png 1080x1920 OnIntShown --type interstitial --width 1080 --height 1920"
  "house-interstitial-1920x1080.png 1920x1080 OnIntShown --type interstitial --width 1920 --height 1080"
  "house-banner-title.png           1080x1920 OnBannerLoaded --type banner --over-title --width 1080 --height 1920"
)

# name, frames of its run (the picture is the last one), what the dump must show then; one
# run per row, in this order, in the same data folder
ad_pictures=(
  "game-title-house-banner.png                300 houseBanner"
  "game-second-start-network-interstitial.png 300 networkInterstitial"
)

# name, frame, width x height
inspector_pictures=(
  "inspector-540x960.png   300 540x960"
  "inspector-1080x1920.png 302 1080x1920"
)

# name, frame, the focus the dump must show (- for none); the game paused at that frame
pause_script=tests/fixtures/input/pause-pictures.json
pause_pictures=(
  "pause-panel.png          330 -"
  "pause-focus-options.png  350 PauseOptions"
)

# the reference server's /dashboard/ after six sessions with ads, and its size
dashboard_picture="dashboard.png 1280x1100"

if [ "${1:-}" = --list ]; then
  for row in "${game_pictures[@]}" "${house_pictures[@]}" "${ad_pictures[@]}" "${pause_pictures[@]}" \
    "${inspector_pictures[@]}" "$dashboard_picture"; do
    read -r name _ <<<"$row"
    echo "$name"
  done
  exit 0
fi

echo "== dependencies"
scripts/deps.sh

echo "== build (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${SKX_JOBS:-$(nproc 2>/dev/null || echo 2)}" \
  --target skitterax orbel-adview orbel-ad-server

tmp=$(mktemp -d "${TMPDIR:-/tmp}/skitterax-pictures.XXXXXX")
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir "$tmp/pictures" "$tmp/data"

# start_server CATALOGUE NAME: sets server and server_pid; files $tmp/NAME.*
source scripts/house-ad-server.sh
start_server() { start_ad_server build "$1" "$tmp/$2"; }

echo "== reference ad server"
start_server assets/adserver reports
echo "   $server"

echo "== game: $script, seed $seed, $frames frames at $fps fps"
# The best score opens ships 2 to 5; Cobalt Kites installed opens its ship, the others stay locked.
echo '{"version": 1, "entries": {"HighScore": {"int": 52000}}}' >"$tmp/data/prefs.json"
echo '{"installedApps": ["com.orbel.skitterax", "com.orbel.cobaltkites"]}' >"$tmp/data/device-plugins.json"
shots=()
checks=()
for row in "${game_pictures[@]}"; do
  read -r name frame _ screen <<<"$row"
  shots+=(--screenshot "$frame:$tmp/pictures/$name")
  [ "$screen" = - ] || checks+=("$frame:$screen")
done
build/apps/skitterax/skitterax --headless --scene splash --frames "$frames" --fps "$fps" --seed "$seed" \
  --width 540 --height 960 --data-dir "$tmp/data" --ad-server "$server" --input "$script" \
  --dump "$tmp/run.jsonl" --dump-every "$dump_every" "${shots[@]}" 2>"$tmp/game.log"
if grep -q 'no active button' "$tmp/game.log"; then
  echo "the input script pressed a button that was not there:" >&2
  grep 'no active button' "$tmp/game.log" >&2
  exit 1
fi

python3 - "$tmp/run.jsonl" "${checks[@]}" <<'PY'
import json, sys

def shows(kind, s):
    c = s.get("controller") or {}
    fe = s.get("frontend") or {}
    ships = s.get("ships") or {}
    panel = ships.get("panel") or {}
    if kind == "splash":
        return "splash" in s and "controller" not in s
    if kind == "title":
        return c.get("GameOver") is True and ships.get("view") == "game" and not fe.get("options") \
            and not fe.get("continue")
    if kind == "options":
        return bool(fe.get("options"))
    if kind == "shipSelect":
        return ships.get("view") == "shipSelect" and not panel and ships.get("selected") == 3
    if kind == "promotion":
        return ships.get("view") == "shipSelect" and panel.get("GameName") == "Tumblerock"
    if kind == "play":
        return c.get("GameOver") is False and c.get("hit") == 0 and c.get("score", 0) > 0
    if kind == "continue":
        return c.get("hit") == 3 and bool(fe.get("continue"))
    raise SystemExit(f"unknown check {kind}")

wanted = dict((int(f), k) for f, k in (a.split(":") for a in sys.argv[2:]))
seen = {}
for line in open(sys.argv[1]):
    d = json.loads(line)
    if d["frame"] in wanted:
        seen[d["frame"]] = shows(wanted[d["frame"]], d["state"])
bad = [f"frame {f}: not {k}" for f, k in sorted(wanted.items()) if not seen.get(f)]
if bad:
    sys.exit("the run does not show what the pictures are named after: " + "; ".join(bad))
PY

echo "== house ads (orbel-adview, assets/adserver)"
for row in "${house_pictures[@]}"; do
  read -r png _ event args <<<"$row"
  # shellcheck disable=SC2086  # the row's arguments are words
  build/apps/orbel-adview/orbel-adview --headless --catalog assets/adserver --dpi 420 --frames 20 \
    --screenshot "10:$tmp/pictures/$png" $args >"$tmp/adview.out"
  grep -q "$event" "$tmp/adview.out" || { echo "orbel-adview did not raise $event for $png" >&2; exit 1; }
done

echo "== ads in the game (two starts, --ads)"
kill "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
forced_catalogue "$tmp/ads-catalogue" OrbelAds AdMob
start_server "$tmp/ads-catalogue" ads-server
mkdir "$tmp/ads-data"
for row in "${ad_pictures[@]}"; do
  read -r png frames check <<<"$row"
  build/apps/skitterax/skitterax --headless --scene game --ads --frames "$frames" --fps "$fps" --seed "$seed" \
    --width 540 --height 960 --data-dir "$tmp/ads-data" --ad-server "$server" --dump "$tmp/ads.jsonl" \
    --dump-every "$frames" --screenshot "$frames:$tmp/pictures/$png" 2>"$tmp/ads-game.log"
  python3 - "$tmp/ads.jsonl" "$check" "$png" <<'PY'
import json, sys
last = json.loads(open(sys.argv[1]).read().splitlines()[-1])
ads = last["state"].get("ads") or {}
names = {e["name"] for e in (last.get("ui") or {}).get("elements", []) if e.get("active")}
if sys.argv[2] == "houseBanner":
    ok = ads.get("banner") == "OrbelAds" and "Banner" in names and last["state"]["controller"].get("GameOver")
elif sys.argv[2] == "networkInterstitial":
    ok = ads.get("interstitial") == "AdMob" and ads.get("interstitialUp") is True
else:
    sys.exit(f"unknown check {sys.argv[2]}")
if not ok:
    sys.exit(f"{sys.argv[3]}: frame {last['frame']} does not show {sys.argv[2]}: ads {ads}")
PY
done

echo "== the ad inspector over the title (--ads)"
mkdir "$tmp/inspector-data"
shots=()
for row in "${inspector_pictures[@]}"; do
  read -r name frame _ <<<"$row"
  shots+=(--screenshot "$frame:$tmp/pictures/$name")
done
build/apps/skitterax/skitterax --headless --scene game --ads --frames 302 --fps "$fps" --seed "$seed" \
  --width 540 --height 960 --data-dir "$tmp/inspector-data" --ad-server "$server" \
  --input tests/fixtures/input/inspector-pictures.json --dump "$tmp/inspector.jsonl" --dump-every 1 \
  "${shots[@]}" 2>"$tmp/inspector-game.log"
python3 - "$tmp/inspector.jsonl" <<'PY'
import json, sys
lines = {d["frame"]: d for d in map(json.loads, open(sys.argv[1]))}
for frame in (300, 302):
    state = lines[frame]["state"]
    if not state.get("inspector") or not state["controller"].get("GameOver"):
        sys.exit(f"frame {frame} does not show the inspector over the title")
PY

echo "== pause panel: $pause_script"
pause_shots=()
for row in "${pause_pictures[@]}"; do
  read -r name frame _ <<<"$row"
  pause_shots+=(--screenshot "$frame:$tmp/pictures/$name")
done
build/apps/skitterax/skitterax --headless --scene game --seed "$seed" --fps "$fps" --frames 350 \
  --width 540 --height 960 --data-dir "$tmp/pause-data" --input "$pause_script" \
  --dump "$tmp/pause.jsonl" "${pause_shots[@]}" 2>"$tmp/pause.log"
for row in "${pause_pictures[@]}"; do
  read -r name frame focus <<<"$row"
  python3 - "$tmp/pause.jsonl" "$frame" "$focus" "$name" <<'PY'
import json, sys
lines = open(sys.argv[1]).read().splitlines()
state = json.loads(lines[int(sys.argv[2]) - 1])["state"]
want = None if sys.argv[3] == "-" else sys.argv[3]
if state["paused"] is not True or state["focus"] != want:
    sys.exit(f"{sys.argv[4]}: frame {sys.argv[2]} shows paused {state['paused']}, focus {state['focus']}")
PY
done

# The reference server's dashboard (sample catalogue, a server of its own), filled by the
# reports of whole headless sessions with ads (tests/fixtures/input/session-with-ads.json,
# seeds 1 to 6).
echo "== dashboard (six sessions with --ads, then chromium)"
command -v chromium >/dev/null || { echo "the dashboard picture needs chromium (scripts/deps.sh --tests)" >&2; exit 1; }
kill "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
start_server assets/adserver dashboard
for session_seed in 1 2 3 4 5 6; do
  mkdir -p "$tmp/session-$session_seed"
  status=0
  build/apps/skitterax/skitterax --headless --ads --ad-server "$server" --fps 60 --frames 12000 \
    --seed "$session_seed" --data-dir "$tmp/session-$session_seed" \
    --input tests/fixtures/input/session-with-ads.json >/dev/null 2>"$tmp/session-$session_seed.log" || status=$?
  # 3: the script was still waiting at the end; the session's reports are real all the same.
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    echo "session $session_seed failed with $status:" >&2
    tail -5 "$tmp/session-$session_seed.log" >&2
    exit 1
  fi
done
read -r name size <<<"$dashboard_picture"
chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$tmp/chromium" --hide-scrollbars \
  $([ "$(id -u)" -eq 0 ] && echo --no-sandbox) --window-size="${size/x/,}" --virtual-time-budget=5000 \
  --screenshot="$tmp/pictures/$name" "${server}dashboard/" 2>"$tmp/chromium.log"

echo "== pictures"
expected=()
for row in "${game_pictures[@]}"; do
  read -r name _ size _ <<<"$row"
  expected+=("$name:$size")
done
for row in "${house_pictures[@]}"; do
  read -r name size _ <<<"$row"
  expected+=("$name:$size")
done
for row in "${ad_pictures[@]}" "${pause_pictures[@]}"; do
  read -r name _ <<<"$row"
  expected+=("$name:540x960")
done
for row in "${inspector_pictures[@]}"; do
  read -r name _ size <<<"$row"
  expected+=("$name:$size")
done

read -r name size <<<"$dashboard_picture"
expected+=("$name:$size")
python3 - "$tmp/pictures" "${expected[@]}" <<'PY'
import struct, sys
for arg in sys.argv[2:]:
    name, size = arg.split(":")
    with open(f"{sys.argv[1]}/{name}", "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{name} is not a PNG")
    w, h = struct.unpack(">II", head[16:24])
    if f"{w}x{h}" != size:
        sys.exit(f"{name} is {w}x{h}, not {size}")
PY
mkdir -p "$out"
for entry in "${expected[@]}"; do
  name=${entry%%:*}
  cp "$tmp/pictures/$name" "$out/$name"
  echo "wrote $out/$name (${entry#*:})"
done

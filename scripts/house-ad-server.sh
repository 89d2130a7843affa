# Sourced by the measuring scripts and make-pictures.sh.
#
# start_ad_server BUILD CATALOGUE PREFIX starts the reference ad server on 127.0.0.1 (any free
# port) with that catalogue folder and its files at PREFIX.sqlite, .out and .log; sets server
# (its base address) and server_pid, and exits with the server's log if it does not start.
start_ad_server() {
  local build=$1 catalogue=$2 prefix=$3
  "$build/apps/orbel-ad-server/orbel-ad-server" --host 127.0.0.1 --port 0 --seed 1 --db "$prefix.sqlite" \
    --catalog "$catalogue" >"$prefix.out" 2>"$prefix.log" &
  server_pid=$!
  server=
  for _ in $(seq 100); do
    server=$(sed -n 's|^listening on \(http://127\.0\.0\.1:[0-9]*/\)$|\1|p' "$prefix.out")
    [ -n "$server" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$server" ] || { echo "the ad server did not start:" >&2; cat "$prefix.log" >&2; exit 1; }
}

# forced_catalogue FOLDER BANNER INTERSTITIAL copies assets/adserver to FOLDER with a catalogue
# whose providers for banners and interstitials are forced to those two (OrbelAds, AdMob).
forced_catalogue() {
  local folder=$1 banner=$2 interstitial=$3
  cp -r assets/adserver "$folder"
  python3 - "$folder/catalog.json" "$banner" "$interstitial" <<'PY'
import json, sys
path, banner, interstitial = sys.argv[1:4]
catalog = json.load(open(path))
catalog["providers"]["Banner"] = [{"provider": banner, "weight": 1}]
catalog["providers"]["Interstitial"] = [{"provider": interstitial, "weight": 1}]
json.dump(catalog, open(path, "w"), indent=2)
PY
}

# start_house_server BUILD TMP starts it with a copy of assets/adserver whose catalogue forces
# house ads for banners and interstitials.
start_house_server() {
  local build=$1 tmp=$2
  forced_catalogue "$tmp/catalogue" OrbelAds OrbelAds
  start_ad_server "$build" "$tmp/catalogue" "$tmp/reports"
}

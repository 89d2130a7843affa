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

# start_house_server BUILD TMP starts it with a copy of assets/adserver whose catalogue forces
# house ads for banners and interstitials.
start_house_server() {
  local build=$1 tmp=$2
  cp -r assets/adserver "$tmp/catalogue"
  python3 - "$tmp/catalogue/catalog.json" <<'PY'
import json, sys
path = sys.argv[1]
catalog = json.load(open(path))
catalog["providers"]["Banner"] = [{"provider": "OrbelAds", "weight": 1}]
catalog["providers"]["Interstitial"] = [{"provider": "OrbelAds", "weight": 1}]
json.dump(catalog, open(path, "w"), indent=2)
PY
  start_ad_server "$build" "$tmp/catalogue" "$tmp/reports"
}

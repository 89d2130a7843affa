# Sourced by the measuring scripts: start_house_server BUILD TMP starts the reference ad server
# on 127.0.0.1 (any free port) with a copy of assets/adserver whose catalogue forces house ads
# for banners and interstitials; sets server (its base address) and server_pid.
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
  "$build/apps/orbel-ad-server/orbel-ad-server" --host 127.0.0.1 --port 0 --seed 1 --db "$tmp/reports.sqlite" \
    --catalog "$tmp/catalogue" >"$tmp/server.out" 2>"$tmp/server.log" &
  server_pid=$!
  server=
  for _ in $(seq 100); do
    server=$(sed -n 's|^listening on \(http://127\.0\.0\.1:[0-9]*/\)$|\1|p' "$tmp/server.out")
    [ -n "$server" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$server" ] || { echo "the ad server did not start:" >&2; cat "$tmp/server.log" >&2; exit 1; }
}

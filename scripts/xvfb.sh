# Sourced by the scripts that run a window: start_xvfb SCREEN TMP starts a virtual X server
# (Xvfb, no TCP) with one screen of SCREEN (for example 1080x1920x24) on a free display; sets
# display (its number) and xvfb_pid, and exits with the server's log if it does not start.
start_xvfb() {
  local screen=$1 tmp=$2
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  display=
  for _ in $(seq 100); do
    display=$(head -n 1 "$tmp/display" 2>/dev/null)
    [ -n "$display" ] && break
    sleep 0.1
  done
  [ -n "$display" ] || { echo "Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
}

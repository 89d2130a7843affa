#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for tests and benchmarks, in a folder of its own:
#   pg-cluster.sh start DIR   initdb into DIR/data, listen on 127.0.0.1 at a free port,
#                             write the cluster's connection URI (with its password) to DIR/uri
#   pg-cluster.sh stop DIR    stop the server, keeping the data
#   pg-cluster.sh resume DIR  start it again on the same port
#   pg-cluster.sh remove DIR  stop it and delete DIR
# Run as root, the server runs as the postgres user (PostgreSQL refuses to run as root), so
# the folders above DIR must let that user pass.
set -euo pipefail
command=$1 dir=$(realpath -m "$2")
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "pg-cluster: PostgreSQL server binaries not found (apt-get install postgresql)" >&2; exit 1; }

as_server=()
[ "$(id -u)" -eq 0 ] && as_server=(runuser -u postgres --)

pg_ctl() { "${as_server[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" "$@"; }

# A port nothing listens on, from a range the kernel does not hand out for outgoing connections.
free_port() {
  local port
  for _ in $(seq 200); do
    port=$((20000 + RANDOM % 12000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return; fi
  done
  echo "pg-cluster: no free port" >&2; exit 1
}

start_server() {
  pg_ctl -w -t 30 -o "-c listen_addresses=127.0.0.1 -p $(cat "$dir/port") -k $dir -c max_connections=200" start >/dev/null
}

case "$command" in
  start)
    mkdir -p "$dir"
    password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
    echo "$password" > "$dir/password"
    [ "$(id -u)" -eq 0 ] && chown -R postgres "$dir"
    "${as_server[@]}" "$bin/initdb" -D "$dir/data" -U skx --auth=scram-sha-256 --pwfile="$dir/password" \
      --no-sync -E UTF8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    for _ in 1 2 3; do
      free_port > "$dir/port"
      if start_server; then break; fi
    done
    echo "postgresql://skx:$password@127.0.0.1:$(cat "$dir/port")/postgres" > "$dir/uri"
    chmod a+r "$dir/uri"
    ;;
  stop) pg_ctl -w -m fast stop >/dev/null ;;
  resume) start_server ;;
  remove)
    [ -d "$dir/data" ] && pg_ctl -w -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|stop|resume|remove DIR" >&2; exit 2 ;;
esac

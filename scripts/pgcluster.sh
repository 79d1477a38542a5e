#!/usr/bin/env bash
# A private PostgreSQL 15 cluster in a folder of our own, run by a system
# account (initdb refuses root). Sourced by run.sh and testdb.sh.
#   pg_init DIR        create the cluster once
#   pg_start DIR PORT  start it on 127.0.0.1:PORT (socket in DIR/run)
#   pg_start_free DIR  start it on a free port outside the ephemeral range,
#                      another one on a bind failure (sets PG_PORT)
#   pg_stop DIR
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}

pg_account() {
  if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi
}

as_account() { # run a command as the cluster's account
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Prints a folder the cluster's account can use: DIR itself when reachable,
# else one under /var/tmp named after DIR.
pg_dir() {
  local want
  want=$(realpath -m "$1")
  mkdir -p "$want"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$want"
    # the server's socket path must stay short (at most 107 bytes)
    if [ ${#want} -gt 60 ] || ! runuser -u postgres -- test -w "$want" 2>/dev/null; then
      want=/var/tmp/rivizuvoz-pg-$(echo -n "$want" | md5sum | cut -c1-12)
      mkdir -p "$want"
      chown postgres:postgres "$want"
    fi
  fi
  echo "$want"
}

pg_init() {
  local dir=$1
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_account "$PGBIN/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
      --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log"; return 1; }
    as_account mkdir -p "$dir/run"
  fi
}

pg_start() {
  local dir=$1 port=$2 running
  if as_account "$PGBIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    # the 4th line of postmaster.pid is the port it listens on
    running=$(sed -n 4p "$dir/data/postmaster.pid" 2>/dev/null || true)
    if [ "$running" = "$port" ]; then return 0; fi
    echo "The private database cluster runs on port ${running:-?}; restarting it on port $port."
    pg_stop "$dir"
  fi
  as_account "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -h 127.0.0.1 -k $dir/run -c max_connections=300 ${PG_EXTRA_OPTS:-}" start >/dev/null \
    || { tail -20 "$dir/server.log"; return 1; }
}

pg_stop() {
  local dir=$1
  as_account "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
}

# The system's range of client (ephemeral) ports, "LOW HIGH".
pg_ephemeral_range() {
  local f=${PG_EPHEMERAL_RANGE_FILE:-/proc/sys/net/ipv4/ip_local_port_range}
  if [ -r "$f" ]; then tr -s ' \t' '  ' <"$f"; else echo "32768 60999"; fi
}

# True when nothing on this machine uses PORT: no listener answers there and,
# when `ss` is at hand, no socket (listening or connected) is bound to it.
pg_port_unused() {
  local port=$1
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 1; fi
  if command -v ss >/dev/null 2>&1; then
    [ -z "$(ss -Htan "( sport = :$port )" 2>/dev/null)" ] || return 1
  fi
  return 0
}

# A free TCP port on 127.0.0.1, outside the system's ephemeral range (a
# client connection may take a port of that range at any moment, between
# this check and the server's bind): from 10000 up to the range's start, or
# from its end up to 65535.
pg_free_port() {
  local low high port below above n
  read -r low high <<<"$(pg_ephemeral_range)"
  below=$((low > 10000 ? low - 10000 : 0))   # ports 10000 .. low-1
  above=$((high < 65535 ? 65535 - high : 0)) # ports high+1 .. 65535
  for _ in $(seq 1 200); do
    if [ $((below + above)) -gt 0 ]; then
      n=$(( (RANDOM * 32768 + RANDOM) % (below + above) ))
      if [ "$n" -lt "$below" ]; then port=$((10000 + n)); else port=$((high + 1 + n - below)); fi
    else
      port=$((1024 + RANDOM % 8976)) # the range covers 10000-65535: ports below it
    fi
    if pg_port_unused "$port"; then echo "$port"; return 0; fi
  done
  return 1
}

# Starts the cluster on a free port, picking another one when the server
# cannot bind the chosen port (taken between the check and the start).
# Sets PG_PORT to the port it runs on.
pg_start_free() {
  local dir=$1 attempt port
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$(pg_free_port) || return 1
    if pg_start "$dir" "$port"; then PG_PORT=$port; return 0; fi
    if ! grep -qiE 'could not bind|could not create listen socket|address already in use' "$dir/server.log" 2>/dev/null; then
      return 1 # another failure: a new port would not help
    fi
    echo "Port $port is taken; trying another one (attempt $attempt)." >&2
    # the failed attempt's lines are not read again by the next one
    as_account truncate -s 0 "$dir/server.log" 2>/dev/null || : >"$dir/server.log"
  done
  return 1
}

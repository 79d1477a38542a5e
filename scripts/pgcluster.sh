#!/usr/bin/env bash
# A private PostgreSQL 15 cluster in a folder of our own, run by a system
# account (initdb refuses root). Sourced by run.sh and testdb.sh.
#   pg_init DIR        create the cluster once
#   pg_start DIR PORT  start it on 127.0.0.1:PORT (socket in DIR/run)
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
    -o "-p $port -h 127.0.0.1 -k $dir/run -c fsync=off -c max_connections=300" start >/dev/null \
    || { tail -20 "$dir/server.log"; return 1; }
}

pg_stop() {
  local dir=$1
  as_account "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
}

# A free TCP port on 127.0.0.1.
pg_free_port() {
  local port
  for _ in $(seq 1 100); do
    port=$((20000 + RANDOM % 40000))
    # nothing answers there: free
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return 0; fi
  done
  return 1
}

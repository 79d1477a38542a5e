#!/usr/bin/env bash
# The throwaway cluster of a test run (CTest fixture):
#   testdb.sh start DIR   init + start on a free port, load the template database
#   testdb.sh stop DIR
# Writes DIR/env with what the tests need to connect.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/pgcluster.sh"
cmd=${1:?start|stop}
want=${2:?dir}
mkdir -p "$want"
if [ "$cmd" = stop ]; then
  [ -f "$want/env" ] && pg_stop "$(sed -n 's/^dir=//p' "$want/env")"
  exit 0
fi
dir=$(pg_dir "$want/cluster")
# a throwaway cluster: nothing is flushed to disk (the demo's cluster keeps
# the server's defaults)
export PG_EXTRA_OPTS="-c fsync=off -c full_page_writes=off -c synchronous_commit=off"
pg_stop "$dir"
rm -rf "$dir/data"
pg_init "$dir"
pg_start_free "$dir"
port=$PG_PORT
export PGHOST="$dir/run" PGPORT="$port" PGUSER=postgres
export QIR_DB_PASSWORD=${QIR_DB_PASSWORD:-pexdal}
"$here/../db/load.sh" --demo qir_template
cat > "$want/env" <<ENV
dir=$dir
host=127.0.0.1
port=$port
socket=$dir/run
admin=postgres
user=qir
password=$QIR_DB_PASSWORD
template=qir_template
ENV
echo "test cluster on 127.0.0.1:$port"

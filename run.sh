#!/usr/bin/env bash
# Builds the program, starts a private PostgreSQL with the demo database and
# starts the program against it.
#   ./run.sh            build, start the database (created once), start the program
#   ./run.sh --reset    the same, recreating the demo database first
#   ./run.sh --no-build the same without the package check and the build: the
#                       program already in build/ is started (also QIR_NO_BUILD=1)
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
reset=0
remade=0
build=1
[ -n "${QIR_NO_BUILD:-}" ] && [ "${QIR_NO_BUILD}" != 0 ] && build=0
for arg in "$@"; do
  case "$arg" in
    --reset) reset=1 ;;
    --no-build) build=0 ;;
    *) echo "usage: ./run.sh [--reset] [--no-build]" >&2; exit 2 ;;
  esac
done
if [ "$build" = 1 ]; then
  "$root/scripts/setup.sh"
  # the program at -O2, without debug information (a quicker build); a
  # warning a compiler finds here is printed, it never stops the build
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DQIR_WERROR=OFF -DQIR_HEADER_CHECK=OFF >/dev/null
  cmake --build "$root/build" --target rivizuvoz
elif [ ! -x "$root/build/rivizuvoz" ]; then
  echo "No program in $root/build (build/rivizuvoz): run ./run.sh once without --no-build." >&2
  exit 1
fi

. "$root/scripts/pgcluster.sh"
port=${QIR_DEMO_PORT:-54329}
dir=$(pg_dir "$root/.pgdata")
pg_init "$dir"
pg_start "$dir" "$port"
export PGHOST="$dir/run" PGPORT="$port" PGUSER=postgres
export QIR_DB_PASSWORD=${QIR_DB_PASSWORD:-pexdal}
# the demo database is recreated when the SQL of db/ has changed since it was made
schema=$(cd "$root/db" && find . -name '*.sql' | sort | xargs cat | sha1sum | cut -c1-40)
have=$(psql -X -d postgres -tAc "select shobj_description(oid, 'pg_database') from pg_database where datname='qir1'" || true)
if [ "$reset" = 1 ] || [ "$have" != "$schema" ]; then
  echo "Creating the demo database qir1 ..."
  "$root/db/load.sh" --demo --replace qir1
  psql -X -q -d postgres -c "comment on database qir1 is '$schema'"
  remade=1
fi
# The central (qir_gen) and management (qir_mgm) databases of the demo are
# copies of the demo database: each holds the lists read on its connection
# (VAT-exemption codes, ISO countries, public entities, NC, CPV, SAF-T ...).
# Made again with qir1, or when one of them is older than the SQL of db/.
for extra in qir_mgm qir_gen; do
  ready=$(psql -X -d postgres -tAc "select shobj_description(oid, 'pg_database') from pg_database where datname='$extra'" 2>/dev/null || true)
  if [ "$remade" = 1 ] || [ "$ready" != "$schema" ]; then
    PGOPTIONS="-c client_min_messages=warning" psql -X -q -d postgres \
      -c "drop database if exists $extra with (force)" -c "create database $extra template qir1 owner qir" \
      -c "comment on database $extra is '$schema'"
  fi
done
unset PGHOST PGPORT PGUSER
echo "Database: 127.0.0.1:$port/qir1, operator QIR (password zuv)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "No graphical display (DISPLAY is not set): the database is running, the program is not started."
  echo "Start it from a desktop session with:"
  echo "  $root/build/rivizuvoz 127.0.0.1 qir1 QIR zuv $port"
  exit 0
fi
exec "$root/build/rivizuvoz" 127.0.0.1 qir1 QIR zuv "$port"

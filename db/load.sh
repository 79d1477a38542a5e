#!/usr/bin/env bash
# Creates a database from the SQL files of db/, in one transaction, stopping
# at the first error.
#   db/load.sh [--demo] [--replace] DBNAME
# The server and a superuser are taken from the PG* environment (PGHOST,
# PGPORT, PGUSER). The application role (QIR_DB_ROLE, default qir) is created
# when missing, with the password QIR_DB_PASSWORD (default "pexdal"), and owns
# everything it loads.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
demo=0; replace=0
while [ $# -gt 0 ]; do
  case "$1" in
    --demo) demo=1; shift ;;
    --replace) replace=1; shift ;;
    *) break ;;
  esac
done
db=${1:?usage: load.sh [--demo] [--replace] DBNAME}
role=${QIR_DB_ROLE:-qir}
pass=${QIR_DB_PASSWORD:-pexdal}
export PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning"
psql_admin=(psql -X -q -v ON_ERROR_STOP=1 -d postgres)

"${psql_admin[@]}" -v role="$role" -v pass="$pass" <<'SQL'
select format('create role %I login createdb password %L', :'role', :'pass')
 where not exists (select from pg_roles where rolname = :'role') \gexec
select format('alter role %I password %L', :'role', :'pass') \gexec
-- no JIT compilation for the application's sessions: its statements are many
-- and short, and the planner's guess of their cost (functions over a
-- document's lines) often passes jit_above_cost, so that compiling one took
-- ten times longer than running it
select format('alter role %I set jit = off', :'role') \gexec
SQL
if [ "$replace" = 1 ]; then
  "${psql_admin[@]}" -v db="$db" <<'SQL'
select format('drop database if exists %I with (force)', :'db') \gexec
SQL
fi
"${psql_admin[@]}" -v db="$db" -v role="$role" <<'SQL'
select format('create database %I owner %I encoding ''UTF8'' template template0', :'db', :'role')
 where not exists (select from pg_database where datname = :'db') \gexec
SQL

script=$(mktemp)
trap 'rm -f "$script"' EXIT
{
  echo "set role \"$role\";"
  echo "set client_min_messages = warning;"
  # an area's files, with those of its subject folders, in the order of their numbered names
  for area in core app masterdata documents stock production invoices integrations collections delivery orders accounting; do
    [ -d "$here/$area" ] || continue
    find "$here/$area" -name '*.sql' -type f | awk -F/ '{print $NF "\t" $0}' | sort | cut -f2 |
      while IFS= read -r f; do echo "\\ir '$f'"; done
  done
  if [ "$demo" = 1 ]; then
    for f in "$here/demo"/*.sql; do
      [ -e "$f" ] && echo "\\ir '$f'"
    done
  fi
} > "$script"
psql -X -q -v ON_ERROR_STOP=1 --single-transaction -d "$db" -f "$script"
# A database just loaded has no statistics until autovacuum reaches it: the
# planner's guesses for the credit and stock checks' joins can then cost tens
# of times their planned cost. Gathered here, they are also what a database
# made from this one as a template (the tests' databases) starts with.
psql -X -q -v ON_ERROR_STOP=1 -d "$db" -c 'analyze'

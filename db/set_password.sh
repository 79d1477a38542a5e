#!/usr/bin/env bash
# Sets an operator's log-in password (stored as a salted hash).
#   db/set_password.sh DATABASE OPERATOR
# The password is asked for on the terminal, or read as one line from the
# standard input; it never appears on a command line. The server and the
# role come from the PG* environment (PGHOST, PGPORT, PGUSER, PGPASSWORD).
set -euo pipefail
usage="usage: db/set_password.sh DATABASE OPERATOR"
db=${1:?$usage}
op=${2:?$usage}
if [ -t 0 ]; then
  read -rsp "Parola noua pentru $op: " pw; echo
else
  IFS= read -r pw || true
fi
[ -n "$pw" ] || { echo "Parola goala: nu s-a schimbat nimic." >&2; exit 1; }
export QIR_NEW_PASSWORD="$pw"
result=$(psql -X -q -tA -v ON_ERROR_STOP=1 -d "$db" -v op="$op" <<'SQL'
\getenv pw QIR_NEW_PASSWORD
select count(*) from emitent where emitent = :'op' \gset found_
\if :found_count
select o_emitent_seteaza_parola(:'op', :'pw');
select 'ok';
\else
select 'missing';
\endif
SQL
)
case "$result" in
  *ok) echo "Parola operatorului $op a fost schimbata." ;;
  *) echo "Operatorul $op nu exista in baza de date $db." >&2; exit 1 ;;
esac

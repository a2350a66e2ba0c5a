#!/usr/bin/env bash
# The throwaway PostgreSQL cluster of the tests: only the holder of its password gets
# in, two clusters at once take different ports, a cluster syncs its commits to the disk
# only when asked to (for measuring), and stopping one removes its folder.
#   test_postgres_test.sh SOURCE_DIR
# Exits 77 (skipped) when no cluster can be started outside CI.
set -euo pipefail
src=${1:?source folder}
fail() { echo "FAIL: $*" >&2; exit 1; }
# The tests' own cluster exports its port: these clusters pick free ones.
unset TAS_TEST_PG_PORT
one=$(mktemp -d /tmp/tas-pgtest.XXXXXX)
two=$(mktemp -d /tmp/tas-pgtest.XXXXXX)
trap '"$src/scripts/test-postgres.sh" stop "$one"; "$src/scripts/test-postgres.sh" stop "$two"' EXIT

if ! out=$("$src/scripts/test-postgres.sh" start "$one" 2>&1); then
  echo "$out"
  [ "${CI:-}" = true ] && fail "PostgreSQL could not be started"
  echo "PostgreSQL could not be started: skipped"
  exit 77
fi
TAS_TEST_PG_DURABLE=1 "$src/scripts/test-postgres.sh" start "$two" >/dev/null

port_of() { sed -n 's/^export TAS_TEST_PG_PORT=//p' "$1/env"; }
[ "$(port_of "$one")" != "$(port_of "$two")" ] || fail "two clusters on one port"

for f in "$one/odbc/pwfile" "$one/odbc/odbc.ini"; do
  [ "$(stat -c %a "$f")" = 600 ] || fail "$f is not for its owner only"
done
[ "$(stat -c %a "$one/odbc")" = 700 ] || fail "$one/odbc can be entered by others"

psql=$(ls /usr/lib/postgresql/*/bin/psql 2>/dev/null | head -n1)
psql=${psql:-psql}
port=$(port_of "$one")
query() { "$psql" -w -h 127.0.0.1 -p "$port" -U postgres -tAc 'SELECT 1' tas; }
if PGPASSWORD= PGPASSFILE=/dev/null query >/dev/null 2>&1; then
  fail "the cluster lets in a user without its password"
fi
[ "$(PGPASSWORD=$(cat "$one/odbc/pwfile") query)" = 1 ] || fail "the password of the cluster is refused"
fsync_of() { PGPASSWORD=$(cat "$1/odbc/pwfile") "$psql" -w -h 127.0.0.1 -p "$(port_of "$1")" -U postgres -tAc 'SHOW fsync' tas; }
[ "$(fsync_of "$one")" = off ] || fail "the tests' cluster syncs to the disk"
[ "$(fsync_of "$two")" = on ] || fail "the cluster asked to sync does not"

"$src/scripts/test-postgres.sh" stop "$one"
[ ! -e "$one" ] || fail "stop left $one behind"
if PGPASSWORD=$(cat "$two/odbc/pwfile") "$psql" -w -h 127.0.0.1 -p "$port" -U postgres -tAc 'SELECT 1' tas >/dev/null 2>&1; then
  fail "the stopped cluster still answers"
fi
"$src/scripts/test-postgres.sh" stop "$two"
[ ! -e "$two" ] || fail "stop left $two behind"
echo "cluster for its owner only, on a free port, syncing when asked, removed when stopped"

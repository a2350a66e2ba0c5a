#!/usr/bin/env bash
# tas-generate on a folder: a run killed part way and a run refused (its months are
# archived already) both leave the database as it was; a run that completes adds one
# installation and its history.
#   generate_test.sh SOURCE_DIR STAGE_DIR
set -euo pipefail
stage=${2:?stage folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"

counts() {
  python3 - db/DB.sqlite <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(*(db.execute("SELECT COUNT(*) FROM " + t).fetchone()[0] for t in ("DWB", "grb_d", "bgbak", "SBBBAK")))
PY
}
generate() { "$stage/tas-generate" --folder db --departments 4 "$@"; }

generate --units 6 --employees 120 --month --archive-months 2 >first.log 2>&1 || { cat first.log; fail "first run failed"; }
before=$(counts)

# The months before the current one are archived: refused, nothing added.
if generate --units 6 --employees 30 --month --archive-months 2 >refused.log 2>&1; then
  fail "a run over archived months was not refused"
fi
grep -q "nothing was generated" refused.log || { cat refused.log; fail "the refusal does not say so"; }
[ "$(counts)" = "$before" ] || fail "a refused run changed the database: $before -> $(counts)"

# A new folder, killed while its history is worked (its journal there for a while):
# none of it stays, not even the tables, and the next run makes all of it once.
"$stage/tas-generate" --folder new --units 20 --employees 20000 --month >killed.log 2>&1 &
pid=$!
for _ in $(seq 100); do [ -e new/DB.sqlite-journal ] && break; sleep 0.1; done
sleep 2
kill -KILL "$pid" 2>/dev/null || fail "the run ended before it was killed: make it larger"
wait "$pid" 2>/dev/null || true
tables=$(python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM sqlite_master").fetchone()[0])' new/DB.sqlite)
[ "$tables" = 0 ] || fail "a killed run left $tables tables and views"
"$stage/tas-generate" --folder new --units 6 --employees 30 --month --archive-months 1 >again.log 2>&1 \
  || { cat again.log; fail "a run after the killed one failed"; }
[ "$(cd new && python3 - DB.sqlite <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(*(db.execute(q).fetchone()[0] for q in ("SELECT COUNT(*) FROM DWB", "SELECT COUNT(DISTINCT ny) FROM SBBBAK")))
PY
)" = "6 1" ] || fail "the run after the killed one did not make one installation and its closed month"
echo "killed and refused runs left the database as it was"

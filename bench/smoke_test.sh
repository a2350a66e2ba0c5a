#!/usr/bin/env bash
# Every wait of the benchmark once, program and floor, on a tiny generated installation on
# both engines, through scripts/bench.sh itself (the build's own program folder, one round,
# no virtual display): a statement changed in the program that breaks the wait or its floor
# (a function of the program left in a floor, a floor that no longer runs) fails this test.
# Nothing is timed. Then a run with a wait that fails must fail the script, with its
# table printed all the same.
#   smoke_test.sh SOURCE_DIR STAGE_DIR
set -uo pipefail
source=${1:?source folder}
stage=${2:?stage folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bench() {
  BENCH_STAGE=$stage BENCH_EMPLOYEES=200 BENCH_UNITS=6 BENCH_ROUNDS=1 BENCH_DISPLAY=offscreen BENCH_LIMIT=120 \
    "$source/scripts/bench.sh" "$@"
}

bench >"$work/table" 2>"$work/log"
status=$?
cat "$work/table"
rows=$(grep -cE '^\| .* \| (SQLite|PostgreSQL|-) \| ' "$work/table")
errors=$(grep -c '| error: ' "$work/table")
# Outside CI a machine without PostgreSQL measures SQLite only, as the tests skip there.
if [ "${CI:-}" != true ] && grep -q 'error: PostgreSQL did not start' "$work/table"; then
  echo "PostgreSQL did not start: its rows are not checked" >&2
  errors=$(grep '| error: ' "$work/table" | grep -vc 'error: PostgreSQL did not start')
elif [ $status -ne 0 ]; then
  tail -n 30 "$work/log" >&2
  fail "bench.sh exited with status $status"
fi
[ "$errors" = 0 ] || fail "$errors rows failed"
# Eight waits on each engine and the workbook layer.
[ "$rows" = 17 ] || fail "the table has $rows rows, not 17"

# A wait that fails: the table still printed, the script failing.
BENCH_ENGINES=sqlite BENCH_WAITS="declaration nosuch" bench >"$work/failed" 2>/dev/null && fail "a failed wait did not fail bench.sh"
grep -q '| declaration sheet opening | SQLite | ' "$work/failed" && grep -q 'error: no wait named nosuch' "$work/failed" \
  || { cat "$work/failed"; fail "the table of a failed run does not show both rows"; }
echo "every wait and its floor ran on every engine"

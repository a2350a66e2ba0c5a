#!/usr/bin/env bash
# Builds the benchmarks in Release (their own build folder) and measures every wait on
# both engines against its floor in the same run, then prints one Markdown table:
#   wait | engine | program | floor | ratio | goal | peak RSS
# The installation is generated once per engine (SQLite file; a throwaway PostgreSQL
# cluster made by scripts/test-postgres.sh) and reused by every wait. Each wait runs
# in a process of its own under a time limit: one that fails or runs out of time is a
# row with its error, and the others still run; the table is printed all the same, and
# the script then exits with status 1.
#   scripts/bench.sh                       100,000 employees in 999 units
#   BENCH_EMPLOYEES=300000 scripts/bench.sh
# Other settings: BENCH_UNITS, BENCH_BUILD_DIR (build-bench), BENCH_JOBS (3),
# BENCH_ENGINES ("sqlite postgresql"), BENCH_WAITS (every wait), BENCH_LIMIT (seconds
# per wait, 900), BENCH_ROUNDS (rounds of every wait instead of 3 or 7), BENCH_DISPLAY
# (offscreen: no virtual X display), BENCH_STAGE (the program folder of a build that
# holds the benchmarks already: nothing is installed or built).
set -uo pipefail
# The whole script is read before it runs (the braces), so that editing it meanwhile
# does not change a run.
{
cd "$(dirname "$0")/.."
root=$(pwd)
employees=${BENCH_EMPLOYEES:-100000}
units=${BENCH_UNITS:-999}
build=${BENCH_BUILD_DIR:-build-bench}
jobs=${BENCH_JOBS:-3}
engines=${BENCH_ENGINES:-sqlite postgresql}
limit=${BENCH_LIMIT:-900}
waits=${BENCH_WAITS:-close workbook generation declaration window employees recompute rebuild workbook-layer}

if [ -n "${BENCH_STAGE:-}" ]; then
  stage=$(cd "$BENCH_STAGE" && pwd) || exit 1
else
  scripts/install-deps.sh || exit 1
  # A compiler cache where there is one: a machine without it builds all the same.
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAS_BUILD_TESTS=OFF -DTAS_BUILD_BENCHMARKS=ON \
    "${launcher[@]}" >/dev/null || exit 1
  cmake --build "$build" -j"$jobs" --target waits_bench workbook_bench templates >/dev/null || {
    echo "the benchmarks did not build" >&2
    exit 1
  }
  stage=$root/$build/stage
fi

work=$(mktemp -d /tmp/tas-bench.XXXXXX)
chmod 711 "$work" # the PostgreSQL server's user passes through to its cluster
pg=$work/pg
cleanup() {
  [ -d "$pg" ] && "$root/scripts/test-postgres.sh" stop "$pg" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime
# The windows draw on a virtual X display when there is one (as on a desk, every
# repaint of a progress text reaches the display server), offscreen otherwise.
display=()
if [ "${BENCH_DISPLAY:-}" != offscreen ] && command -v xvfb-run >/dev/null; then
  export QT_QPA_PLATFORM=xcb
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
else
  export QT_QPA_PLATFORM=offscreen
fi
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
rows=$work/rows
: >"$rows"

# One wait: its ROW line, or an ERROR line with the reason.
run_wait() { # engine wait rounds
  local engine=$1 wait=$2 rounds=$3 log=$work/$1-$2.log out rc
  echo "$(date +%T) $engine: $wait ($rounds rounds)" >&2
  out=$(cd "$stage" && timeout "$limit" "${display[@]}" ./waits_bench --engine "$engine" --data "$work/$engine" --wait "$wait" \
    --rounds "$rounds" --employees "$employees" 2>"$log")
  rc=$?
  if [ $rc -eq 0 ] && grep -q '^ROW' <<<"$out"; then
    grep '^ROW' <<<"$out" >>"$rows"
  elif [ $rc -eq 124 ]; then
    printf 'ERROR\t%s\t%s\tno result within %s s\n' "$wait" "$engine" "$limit" >>"$rows"
  elif grep -q '^ERROR' <<<"$out"; then
    grep '^ERROR' <<<"$out" | head -n1 | tr -d '\r' >>"$rows"
  else
    printf 'ERROR\t%s\t%s\texit %s: %s\n' "$wait" "$engine" "$rc" "$(tail -n1 "$log")" >>"$rows"
  fi
}

rounds_of() {
  [ -n "${BENCH_ROUNDS:-}" ] && { echo "$BENCH_ROUNDS"; return; }
  case $1 in
    close | workbook) echo 3 ;;
    *) echo 7 ;;
  esac
}

# The workbook layer needs no installation.
engine_waits=" $waits "
engine_waits=${engine_waits// workbook-layer / }
[ -n "${engine_waits// /}" ] || engines=

for engine in $engines; do
  mkdir -p "$work/$engine"
  ok=1
  if [ "$engine" = postgresql ]; then
    # The server syncs every commit to the disk, as an office's server does. It takes a
    # free port of its own, also when the tests' server has named one.
    if env -u TAS_TEST_PG_PORT TAS_TEST_PG_DURABLE=1 "$root/scripts/test-postgres.sh" start "$pg" >"$work/pg-start.log" 2>&1; then
      # shellcheck disable=SC1091
      . "$pg/env"
      export PGHOST=127.0.0.1 PGPORT=$TAS_TEST_PG_PORT PGUSER=postgres PGDATABASE=tas
      PGPASSWORD=$(cat "$TAS_TEST_PG_PASSWORD_FILE")
      export PGPASSWORD
    else
      ok=0
      reason="PostgreSQL did not start: $(grep -v '^$' "$work/pg-start.log" | tail -n1)"
    fi
  fi
  if [ $ok = 1 ]; then
    echo "$(date +%T) $engine: generating $employees employees in $units units" >&2
    if ! (cd "$stage" && QT_QPA_PLATFORM=offscreen timeout 3600 ./waits_bench --engine "$engine" --data "$work/$engine" --prepare \
      --employees "$employees" --units "$units" >"$work/$engine-prepare.out" 2>"$work/$engine-prepare.log"); then
      ok=0
      reason="the installation was not generated: $(cat "$work/$engine-prepare.out" "$work/$engine-prepare.log" | grep -v '^$' | tail -n1)"
    fi
  fi
  for wait in $waits; do
    if [ "$wait" = workbook-layer ]; then
      continue
    elif [ $ok = 1 ]; then
      run_wait "$engine" "$wait" "$(rounds_of "$wait")"
    else
      printf 'ERROR\t%s\t%s\t%s\n' "$wait" "$engine" "$reason" >>"$rows"
    fi
  done
done

# The workbook layer alone against libxlsxwriter on the same generated cells.
if [[ " $waits " == *" workbook-layer "* ]]; then
  echo "$(date +%T) workbook layer" >&2
  out=$(cd "$stage" && timeout "$limit" ./workbook_bench --rows="$employees" 2>"$work/workbook-layer.log")
  rc=$?
  if [ $rc -eq 0 ] && grep -q '^ROW' <<<"$out"; then
    grep '^ROW' <<<"$out" >>"$rows"
  else
    printf 'ERROR\tworkbook-layer\tnone\texit status %s%s\n' "$rc" "$([ $rc -eq 0 ] && echo ', no result')" >>"$rows"
  fi
fi

# The table.
awk -F'\t' -v n="$employees" -v u="$units" '
function shown(ms) { return ms >= 1000 ? sprintf("%.2f s", ms / 1000) : ms >= 10 ? sprintf("%.0f ms", ms) : sprintf("%.1f ms", ms) }
BEGIN {
  name["close"] = "month-end close with its copy"
  name["workbook"] = "apportionment workbook from the window"
  name["generation"] = "全部单位报表生成"
  name["declaration"] = "declaration sheet opening"
  name["window"] = "分摊至个人 window opening"
  name["employees"] = sprintf("employee query listing %d", n)
  name["recompute"] = "recomputation after a parameter change"
  name["rebuild"] = "分解到个人 (apportionment rebuilt)"
  name["workbook-layer"] = sprintf("workbook layer: %d rows of 13 cells", n)
  engine["sqlite"] = "SQLite"; engine["postgresql"] = "PostgreSQL"; engine["none"] = "-"
  print "| wait | engine | program | floor | ratio | goal | peak RSS |"
  print "|---|---|---|---|---|---|---|"
}
$1 == "ROW" {
  ratio = $5 > 0 ? sprintf("%.2f", $4 / $5) : "-"
  printf "| %s | %s | %s | %s | %s | %s | %s MB (+%s) |\n", name[$2], engine[$3], shown($4), shown($5), ratio, $6, $7, $8
}
$1 == "ERROR" {
  gsub(/\|/, "/", $4)
  printf "| %s | %s | error: %s | | | %s | |\n", name[$2], engine[$3], substr($4, 1, 160), ($2 ~ /^workbook/ ? 2 : 3)
}' "$rows"
echo
if [ -n "${BENCH_ROUNDS:-}" ]; then
  measured="medians of $BENCH_ROUNDS rounds each"
else
  measured="medians of 3 rounds each (close, workbook) or 7 (the others)"
fi
echo "$(nproc) cores; windows on $QT_QPA_PLATFORM; $employees employees in $units units; program and floor rounds alternating, $measured."
# A wait that failed fails the run.
failed=$(grep -c '^ERROR' "$rows")
if [ "$failed" -gt 0 ]; then
  echo "$failed of $(wc -l <"$rows") rows failed" >&2
  exit 1
fi
exit 0
}

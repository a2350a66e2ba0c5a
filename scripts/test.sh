#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the SQL tests on SQLite and
# on a throwaway PostgreSQL reached through the ODBC data source "tasunet".
# Two builds run the same tests: build/ as the program ships (warnings are errors),
# then build-asan/ with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer,
# where any finding fails its test. TAS_TEST_SANITIZERS=0 leaves out the second build;
# TAS_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${TAS_JOBS:-$(nproc)}
started=$SECONDS

runtime=$(mktemp -d /tmp/tas-runtime.XXXXXX)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$runtime}
pgdir=$(mktemp -d /tmp/tas-pg.XXXXXX)
trap 'scripts/test-postgres.sh stop "$pgdir"; rm -rf "$runtime"' EXIT
if scripts/test-postgres.sh start "$pgdir"; then
  # shellcheck disable=SC1091
  . "$pgdir/env"
elif [ "${CI:-}" = true ]; then
  echo "PostgreSQL could not be started: the tests on PostgreSQL cannot run" >&2
  exit 1
else
  echo "PostgreSQL could not be started: the PostgreSQL cases are skipped" >&2
fi

build_and_test() {
  local dir=$1; shift
  echo "== $dir: build"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAS_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "== $dir: tests"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300
}

build_and_test build -DTAS_SANITIZE=OFF

if [ "${TAS_TEST_SANITIZERS:-1}" != 0 ]; then
  # Leaks are errors; a finding stops the process with a non-zero status. The checks
  # of initialisation order and of stack use after return cost little here.
  export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # Leaks inside libraries the program does not own, each with its reason.
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
  # The benchmarks are not run here: they are left out of this build.
  build_and_test build-asan -DTAS_SANITIZE=ON -DTAS_BUILD_BENCHMARKS=OFF
fi
echo "== all tests passed in $((SECONDS - started)) s"

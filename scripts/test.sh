#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the SQL tests on SQLite and
# on a throwaway PostgreSQL reached through the ODBC data source "tasunet".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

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
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300

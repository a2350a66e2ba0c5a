#!/usr/bin/env bash
# A throwaway PostgreSQL cluster on a loopback port with its own ODBC configuration
# (data source "tasunet", psqlODBC Unicode driver, communication log off).
#   scripts/test-postgres.sh start DIR   starts it and writes DIR/env (source it)
#   scripts/test-postgres.sh stop DIR    stops it and removes DIR
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}
port=${TAS_TEST_PG_PORT:-54329}

pgbin() {
  for d in /usr/lib/postgresql/*/bin; do [ -x "$d/$1" ] && { echo "$d/$1"; return; }; done
  command -v "$1"
}

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  chmod 755 "$dir"
  mkdir -p "$dir/data" "$dir/sock" "$dir/odbc"
  [ "$(id -u)" = 0 ] && chown -R postgres "$dir/data" "$dir/sock"
  as_owner "$(pgbin initdb)" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  as_owner "$(pgbin pg_ctl)" -D "$dir/data" -l "$dir/data/server.log" -w \
    -o "-p $port -k $dir/sock -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null
  "$(pgbin psql)" -h 127.0.0.1 -p "$port" -U postgres -qc "CREATE DATABASE tas ENCODING 'UTF8' TEMPLATE template0" postgres
  driver=$(find /usr/lib -name psqlodbcw.so 2>/dev/null | head -n1)
  cat >"$dir/odbc/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode)
Driver=$driver
CommLog=0
Debug=0
INI
  cat >"$dir/odbc/odbc.ini" <<INI
[tasunet]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=tas
Username=postgres
Password=
SSLmode=disable
INI
  cat >"$dir/env" <<ENV
export ODBCSYSINI=$dir/odbc
export ODBCINI=$dir/odbc/odbc.ini
export TAS_TEST_DSN=tasunet
export TAS_TEST_PG_PORT=$port
ENV
  echo "PostgreSQL test cluster on 127.0.0.1:$port, data source tasunet ($dir/env)"
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_owner "$(pgbin pg_ctl)" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

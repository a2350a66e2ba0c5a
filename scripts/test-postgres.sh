#!/usr/bin/env bash
# A throwaway PostgreSQL cluster on a loopback port with its own ODBC configuration
# (data source "tasunet", psqlODBC Unicode driver, communication log off). The cluster
# lets in only its owner: every connection needs the random password kept in DIR, which
# only the user who started it can read. It takes a free port unless TAS_TEST_PG_PORT
# names one, so that two runs at once do not meet. Nothing is synced to disk unless
# TAS_TEST_PG_DURABLE=1: then the server syncs every commit as an office's server does
# (for measuring).
#   scripts/test-postgres.sh start DIR   starts it and writes DIR/env (source it)
#   scripts/test-postgres.sh stop DIR    stops it and removes DIR
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}

pgbin() {
  for d in /usr/lib/postgresql/*/bin; do [ -x "$d/$1" ] && { echo "$d/$1"; return; }; done
  command -v "$1"
}

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

case "$cmd" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  # The server's user may pass through the folder, but not list it or read the password.
  chmod 711 "$dir"
  mkdir -p "$dir/data" "$dir/sock" "$dir/odbc"
  chmod 700 "$dir/odbc" "$dir/sock"
  password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  (umask 077; printf '%s\n' "$password" >"$dir/odbc/pwfile")
  if [ "$(id -u)" = 0 ]; then
    chown -R postgres "$dir/data" "$dir/sock"
    # initdb reads the password as the server's user, from a copy only it can read.
    install -m 600 -o postgres "$dir/odbc/pwfile" "$dir/data.pwfile"
    pwfile="$dir/data.pwfile"
  else
    pwfile="$dir/odbc/pwfile"
  fi
  # A throwaway cluster: nothing is synced to disk (--no-sync here, fsync=off below),
  # unless it is to behave as an office's server.
  sync=(-c fsync=off)
  [ "${TAS_TEST_PG_DURABLE:-0}" = 1 ] && sync=()
  as_owner "$(pgbin initdb)" -D "$dir/data" -U postgres -A scram-sha-256 --pwfile="$pwfile" \
    -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1
  rm -f "$dir/data.pwfile"
  started=
  for _ in 1 2 3 4 5; do
    port=${TAS_TEST_PG_PORT:-$(free_port)}
    if as_owner "$(pgbin pg_ctl)" -D "$dir/data" -l "$dir/data/server.log" -w \
        -o "-p $port -k $dir/sock -c listen_addresses=127.0.0.1 ${sync[*]} -c max_connections=200" start >/dev/null; then
      started=1; break
    fi
    [ -n "${TAS_TEST_PG_PORT:-}" ] && break
  done
  [ -n "$started" ] || { echo "PostgreSQL did not start (see $dir/data/server.log)" >&2; exit 1; }
  PGPASSWORD=$password "$(pgbin psql)" -h 127.0.0.1 -p "$port" -U postgres -qc \
    "CREATE DATABASE tas ENCODING 'UTF8' TEMPLATE template0" postgres
  driver=$(find /usr/lib -name psqlodbcw.so 2>/dev/null | head -n1)
  cat >"$dir/odbc/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode)
Driver=$driver
CommLog=0
Debug=0
INI
  (umask 077; cat >"$dir/odbc/odbc.ini") <<INI
[tasunet]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=tas
Username=postgres
Password=$password
SSLmode=disable
INI
  cat >"$dir/env" <<ENV
export ODBCSYSINI=$dir/odbc
export ODBCINI=$dir/odbc/odbc.ini
export TAS_TEST_DSN=tasunet
export TAS_TEST_PG_PORT=$port
export TAS_TEST_PG_PASSWORD_FILE=$dir/odbc/pwfile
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

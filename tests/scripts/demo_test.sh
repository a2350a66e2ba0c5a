#!/usr/bin/env bash
# The demo folder prepared without a terminal, as a desktop launcher starts the program:
# the password of SYSTEM is generated, kept beside the folder for its owner only and its
# place told; the folder holds a synthetic installation; a second run keeps the password
# and adds nothing.
#   demo_test.sh SOURCE_DIR STAGE_DIR
set -euo pipefail
src=${1:?source folder}
stage=${2:?stage folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"

prepare() {
  # setsid: no controlling terminal, standard input closed.
  setsid -w "$src/scripts/prepare-demo.sh" "$stage" demo </dev/null >"$1" 2>&1 \
    || { cat "$1"; fail "prepare-demo.sh failed"; }
}
counts() {
  python3 - demo/DB.sqlite <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(db.execute("SELECT COUNT(*) FROM DWB").fetchone()[0], db.execute("SELECT COUNT(*) FROM grb_d").fetchone()[0])
PY
}
mode() { stat -c %a "$1"; }

prepare first.log
pw=demo-SYSTEM-password.txt
[ -s "$pw" ] || fail "no generated password in $pw"
[ "$(head -n1 "$pw" | tr -d '\n' | wc -c)" -ge 12 ] || fail "the generated password is short"
[ "$(mode "$pw")" = 600 ] || fail "$pw is not for its owner only: $(mode "$pw")"
grep -qF "$work/$pw" first.log || { cat first.log; fail "the place of the password is not told"; }
for f in demo demo/DB.sqlite demo/tas.conf demo/tas.users; do
  [ -e "$f" ] || fail "$f missing"
  case "$(mode "$f")" in 700 | 600) ;; *) fail "$f can be read by others: $(mode "$f")" ;; esac
done
[ "$(counts)" = "6 120" ] || fail "the demo holds $(counts) units and employees"

cp "$pw" before.txt
prepare second.log
cmp -s "$pw" before.txt || fail "a second run changed the password"
[ "$(counts)" = "6 120" ] || fail "a second run changed the installation: $(counts)"
echo "demo folder prepared without a terminal and kept on the second run"

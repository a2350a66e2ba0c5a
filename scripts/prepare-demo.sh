#!/usr/bin/env bash
# Prepares a demo program folder with the commands of a build:
#   scripts/prepare-demo.sh STAGE DIR
# STAGE is the build's program folder (build/stage), DIR the demo folder. tas-setup
# creates or upgrades DIR; the first time it needs the password of the administrator
# SYSTEM: asked at the terminal when there is one, else generated and stored in
# DIR-SYSTEM-password.txt beside DIR, readable by its owner only. A new demo folder is
# then filled by tas-generate with a small synthetic installation (units, departments,
# employees), so that the program shows data at its first start. Running it again
# keeps everything in DIR.
set -euo pipefail
stage=${1:?build stage folder}
dir=${2:?demo folder}
umask 077
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
fresh=
[ -e "$dir/DB.sqlite" ] || fresh=1

if [ -e "$dir/tas.users" ]; then
  "$stage/tas-setup" --folder "$dir"
elif (: </dev/tty) 2>/dev/null; then
  "$stage/tas-setup" --folder "$dir"
else
  # No terminal to ask at (started from a desktop or a script): a generated password.
  pwfile="$dir-SYSTEM-password.txt"
  if [ ! -s "$pwfile" ]; then
    (set +o pipefail; LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 16) >"$pwfile"
    echo >>"$pwfile"
  fi
  chmod 600 "$pwfile"
  "$stage/tas-setup" --folder "$dir" --system-password-file "$pwfile"
  echo "SYSTEM 的口令已生成，保存在 $pwfile（仅所有者可读）。登录时先选 SYSTEM。"
fi

if [ -n "$fresh" ]; then
  "$stage/tas-generate" --units 6 --departments 4 --employees 120 --folder "$dir"
fi

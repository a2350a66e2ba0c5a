#!/usr/bin/env bash
# Installs what building, running and testing the program need (Debian 12), and
# only what is missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc
      unixodbc unixodbc-dev odbc-postgresql postgresql libpq-dev libsqlite3-dev libzip-dev libpugixml-dev
      libsodium-dev libxlsxwriter-dev libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth fonts-noto-cjk cups-client)
# LibreOffice makes the PDF for printing and reads workbooks back in the tests.
office=(libreoffice-calc-nogui)
missing=()
for p in "${pkgs[@]}" "${office[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=; [ "$(id -u)" = 0 ] || SUDO=sudo
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

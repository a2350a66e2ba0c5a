#!/usr/bin/env bash
# Builds the program and starts it on a demo program folder with the embedded SQLite
# database: installs what is missing, configures and builds, prepares demo/ with a small
# synthetic installation (scripts/prepare-demo.sh: the first time the password of the
# administrator SYSTEM is asked at the terminal, or, without a terminal, generated and
# stored in demo-SYSTEM-password.txt), then runs the program. Needs a display.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 077
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build
scripts/prepare-demo.sh build/stage demo
TAS_HOME="$PWD/demo" exec build/stage/tas

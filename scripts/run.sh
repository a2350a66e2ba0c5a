#!/usr/bin/env bash
# Builds the program and starts it on a demo program folder with the embedded SQLite
# database: installs what is missing, configures and builds, prepares demo/ (the
# first time it asks for the password of the administrator SYSTEM at the terminal),
# then runs the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build
build/stage/tas-setup --folder demo
TAS_HOME="$PWD/demo" exec build/stage/tas

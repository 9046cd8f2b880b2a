#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it on the demo bank.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${KX_JOBS:-2}"
exec "$here/build/bin/KXX" openShellCall "$here/build/demo/Demo.kxb" "$@"

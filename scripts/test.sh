#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest,
# first in the normal build, then in the AddressSanitizer + UBSan build.
# Set KX_SKIP_SANITIZE=1 to run only the normal build; KX_WERROR=ON makes
# compiler warnings errors (CI sets it).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh

jobs="${KX_JOBS:-2}"
export QT_QPA_PLATFORM=offscreen

werror="${KX_WERROR:-OFF}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_WERROR="$werror" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

if [ "${KX_SKIP_SANITIZE:-0}" != "1" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF \
    -DKX_WERROR="$werror" >/dev/null
  cmake --build build-asan -j"$jobs"
  # Qt and fontconfig keep caches alive until exit; leak reports from them are not ours.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
fi

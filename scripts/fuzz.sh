#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build-fuzz/) and runs each for a fixed
# time over its corpus: the committed seeds in fuzz/corpus/<target>, seeds made
# here from the demo bank and the shipped languages, and whatever earlier runs
# found (kept in build-fuzz/corpus). A crash stops the script; its input lands
# in build-fuzz/crashes/ and belongs in fuzz/corpus/<target>/ once mended.
#   scripts/fuzz.sh [seconds per target] [target ...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
seconds="${1:-60}"
shift || true

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is not installed; skipping the fuzz targets" >&2
  exit 0
fi
export CCACHE_BASEDIR="$here"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKX_FUZZ=ON -DKX_BUILD_UI=OFF -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"${KX_JOBS:-2}" >/dev/null

work="build-fuzz/corpus"
mkdir -p "$work" build-fuzz/crashes
# Seeds from the demo bank (its head and its question pages) and the languages.
seeds="build-fuzz/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{bank,scramble,pageblocks,languagefile}
if build-fuzz/bin/kxpack bank demo "$seeds/demo.kxb" >/dev/null 2>&1; then
  head -c 4096 "$seeds/demo.kxb" >"$seeds/bank/demo-head.bin"
  { printf '\003'; head -c 4096 "$seeds/demo.kxb"; } >"$seeds/scramble/demo-bank.bin"
  rm -f "$seeds/demo.kxb"
fi
for page in demo/questions/*.txt demo/pretest/*.txt; do
  [ -f "$page" ] && head -c 4096 "$page" >"$seeds/pageblocks/$(basename "$page")"
done
for language in lang/*.txt; do
  name="$(basename "$language" .txt)"
  build-fuzz/bin/kxpack scramble "$language" "$seeds/$name.kxc" >/dev/null 2>&1 &&
    { printf '\005'; head -c 4096 "$seeds/$name.kxc"; } >"$seeds/scramble/$name.bin" && rm -f "$seeds/$name.kxc"
  head -c 4096 "$language" >"$seeds/languagefile/$name.txt"
done

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in build-fuzz/bin/fuzz_*; do targets+=("$(basename "$t")"); done
fi
for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  mkdir -p "$work/$name"
  inputs=("$work/$name")
  [ -d "fuzz/corpus/$name" ] && inputs+=("fuzz/corpus/$name")
  [ -d "$seeds/$name" ] && inputs+=("$seeds/$name")
  echo "== $target: ${seconds}s"
  "build-fuzz/bin/$target" -max_total_time="$seconds" -dict=fuzz/markup.dict -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/crashes/$name-" -print_final_stats=1 "${inputs[@]}" 2>&1 |
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==|SUMMARY|INFO: Seed|Done)" || true
  # libFuzzer's exit status is lost in the pipe: a crash file tells.
  if ls build-fuzz/crashes/"$name"-* >/dev/null 2>&1; then
    echo "fuzz.sh: $target found a crash: $(ls build-fuzz/crashes/"$name"-*)" >&2
    exit 1
  fi
done

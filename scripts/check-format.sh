#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what .clang-format makes of it.
# Fix with: git ls-files '*.cpp' '*.h' | grep -v '^tests/fixtures/' | xargs clang-format -i
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
if ! command -v clang-format >/dev/null; then
    echo "check-format: clang-format is missing (scripts/setup.sh installs it)" >&2
    exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null | grep -v '^tests/fixtures/' ||
                     find src tools tests bench fuzz -name '*.cpp' -o -name '*.h' | grep -v '^tests/fixtures/')
bad=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -ne 0 ]; then
    printf '%s: not formatted as .clang-format says\n' "${bad[@]}"
    echo "check-format: ${#bad[@]} file(s) differ" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format says"

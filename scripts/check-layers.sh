#!/usr/bin/env bash
# Fails when a source file includes across a line the structure forbids:
#   - the core (every src/<subsystem>/ file outside a ui/ folder) includes Qt or a ui/ header;
#   - the page layers (src/layers/) reach the shell or the bank's windows;
#   - the shared widget helpers (src/widgets/) reach any subsystem's windows;
#   - the importers (src/authoring/) or the outbox's sender and service (Qt, not
#     widgets) include any ui/ header;
#   - the tools (tools/) include any ui/ header;
#   - a source file outside the shell's windows (src/shell/ui/) and the programs (src/app/)
#     includes the main window's header: the subsystems reach the window through their views;
#   - folders include each other in a circle (a folder's own includes are its business).
# Usage: check-layers.sh [ROOT]   (ROOT defaults to the repository; tests give a fixture tree)
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2

failures=0
# rule NAME FILES_FIND_ARGS... -- PATTERN: every #include line of the files that matches PATTERN is a fault.
report() {
    local rule="$1" pattern="$2"
    shift 2
    local hits
    [ "$#" -eq 0 ] && return
    hits=$(grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$@" 2>/dev/null)
    if [ -n "$hits" ]; then
        while IFS= read -r line; do
            echo "$line: $rule"
        done <<<"$hits"
        failures=$((failures + 1))
    fi
}

sources() { # folders... -> the C++ files below them, one per line
    local dir
    for dir in "$@"; do
        [ -d "$dir" ] && find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \)
    done
    return 0
}

core_subsystems=(src/kxutils src/bank src/layers src/media src/results src/shell src/seal)
mapfile -t core < <(for d in "${core_subsystems[@]}"; do sources "$d"; done | grep -v '/ui/'
                    # the outbox's own files; its net/ and service/ speak Qt
                    find src/outbox -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null)
report "the core includes no Qt header" 'Q[A-Za-z]+|Qt[A-Za-z]*/' "${core[@]}"
report "the core includes no window header" '[a-z]+/ui/' "${core[@]}"

mapfile -t layers < <(sources src/layers)
report "the page layers do not reach the shell" 'shell/' "${layers[@]}"
report "the page layers do not reach the bank's windows" 'bank/ui/' "${layers[@]}"

mapfile -t widgets < <(sources src/widgets)
report "the widget helpers reach no subsystem's windows" '(bank|layers|media|results|shell)/ui/' "${widgets[@]}"

mapfile -t qtlibraries < <(sources src/authoring src/outbox/net src/outbox/service)
report "the importers and the outbox's sender include no window header" '[a-z]+/ui/' "${qtlibraries[@]}"

mapfile -t tools < <(sources tools)
report "the tools include no window header" '[a-z]+/ui/' "${tools[@]}"

mapfile -t outside < <(sources src | grep -v -e '^src/shell/ui/' -e '^src/app/')
report "only the shell's windows and the programs include the main window" 'shell/ui/mainform\.h' "${outside[@]}"

# Folder A includes folder B's headers and B, by some path, A's: every include
# line along such a circle is named. tsort finds the circles.
folder_of() { # path -> its folder below src/ (tools keep their tools/ prefix)
    local dir="${1%/*}"
    echo "${dir#src/}"
}
edges=$(sources src tools | while IFS= read -r file; do
    from=$(folder_of "$file")
    grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+(/[a-z_]+)*/[A-Za-z0-9_]+\.h"' "$file" |
        while IFS= read -r hit; do
            header=$(sed -E 's/.*include[[:space:]]*"([^"]+)".*/\1/' <<<"$hit")
            to="${header%/*}"
            [ "$from" != "$to" ] && echo "$from $to $file:${hit%%:*}"
        done
done)
loops=$(awk '{print $1, $2}' <<<"$edges" | sort -u | tsort 2>&1 >/dev/null | grep -v 'input contains a loop' |
        sed -E 's/^tsort: //')
if [ -n "$loops" ]; then
    mapfile -t circle <<<"$loops"
    while read -r from to where; do
        inside=0
        for folder in "${circle[@]}"; do [ "$from" = "$folder" ] && inside=$((inside + 1)); done
        for folder in "${circle[@]}"; do [ "$to" = "$folder" ] && inside=$((inside + 1)); done
        [ "$inside" -eq 2 ] && echo "$where: $from includes $to, and the folders ${circle[*]} include each other in a circle"
    done < <(sort -u -k1,2 <<<"$edges")
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    echo "check-layers: $failures rule(s) broken" >&2
    exit 1
fi
echo "check-layers: every include keeps to the layers"

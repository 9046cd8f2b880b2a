#!/usr/bin/env bash
# Fails when a source file includes across a line the structure forbids:
#   - the core (every src/<subsystem>/ file outside a ui/ folder) includes Qt or a ui/ header;
#   - the page layers (src/layers/) reach the shell or the bank's windows;
#   - the shared widget helpers (src/widgets/) reach any subsystem's windows;
#   - the importers (src/authoring/) or the outbox's sender and service (Qt, not
#     widgets) include any ui/ header;
#   - the tools (tools/) include any ui/ header;
#   - a source file outside the shell's windows (src/shell/ui/) and the programs (src/app/)
#     includes the main window's header: the subsystems reach the window through their views.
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

if [ "$failures" -ne 0 ]; then
    echo "check-layers: $failures rule(s) broken" >&2
    exit 1
fi
echo "check-layers: every include keeps to the layers"

#!/usr/bin/env bash
# Fails when an include points up the layers (core <- win32 <- ui <- subsystems <- app), when
# subsystems include each other round a cycle (about -> i18n -> about, or longer), or when
# portable code (core/ and every file that is not a Win32 adapter of its subsystem) includes a
# Windows header.
#   check_layers.sh [SOURCE_FOLDER]      (default: the repository's src/)
set -uo pipefail
cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../src}" || exit 1
status=0
siblings=$(mktemp)
trap 'rm -f "$siblings"' EXIT
# One pass over every include: the rank of a folder is its layer, the subsystems share one.
grep -rn '#include "' --include=*.h --include=*.cpp . | sed 's|^\./||' | awk -v siblings="$siblings" '
    function rank(d) { return d == "core" ? 0 : d == "win32" ? 1 : d == "ui" ? 2 : d == "app" ? 4 : 3 }
    {
        file = $0; sub(/:.*/, "", file)
        text = $0; sub(/^[^:]*:[^:]*:/, "", text)
        if (!match(text, /#include "[a-z0-9_]*\//)) next
        target = substr(text, RSTART + 10, RLENGTH - 11)
        from = file; sub(/\/.*/, "", from)
        if (target == "" || target == from) next
        if (rank(target) > rank(from)) {
            print "layering: " file " includes " target "/ (" text ")" > "/dev/stderr"
            bad = 1
        } else if (rank(target) == 3 && rank(from) == 3) {
            print from, target, file > siblings
        }
    }
    END { exit bad }' || status=1
# tsort names the subsystems of each cycle it meets; each include between two of them is shown.
if ! cycle=$(cut -d' ' -f1,2 "$siblings" | sort -u | tsort 2>&1 >/dev/null); then
    members=" $(sed -n 's/^tsort: \([a-z0-9_]*\)$/\1/p' <<<"$cycle" | tr '\n' ' ')"
    echo "layering: subsystems include each other round a cycle:${members% }" >&2
    sort -u -k1,2 "$siblings" | while read -r from target file; do
        [[ $members == *" $from "* && $members == *" $target "* ]] &&
            echo "layering:   $file includes $target/" >&2
    done
    status=1
fi
# The portable library's sources are listed in src/CMakeLists.txt (pw_core).
for f in $(sed -n '/^add_library(pw_core/,/^)/p' CMakeLists.txt 2>/dev/null | grep -o '[a-z0-9_/]*\.cpp'); do
    for g in "$f" "${f%.cpp}.h"; do
        [ -f "$g" ] || continue
        if grep -q '#include <windows.h>\|#include "win32/\|#include "ui/' "$g"; then
            echo "layering: portable $g includes Windows code" >&2
            status=1
        fi
    done
done
exit $status

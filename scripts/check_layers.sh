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
rank() {
    case $1 in
    core) echo 0 ;; win32) echo 1 ;; ui) echo 2 ;; app) echo 4 ;; *) echo 3 ;;
    esac
}
while IFS=: read -r file _ text; do
    target=$(sed -n 's/.*#include "\([a-z0-9_]*\)\/.*/\1/p' <<<"$text")
    from=${file%%/*}
    [ -n "$target" ] && [ "$target" != "$from" ] || continue
    if [ "$(rank "$target")" -gt "$(rank "$from")" ]; then
        echo "layering: $file includes $target/ ($text)" >&2
        status=1
    elif [ "$(rank "$target")" -eq 3 ] && [ "$(rank "$from")" -eq 3 ]; then
        echo "$from $target $file" >>"$siblings"
    fi
done < <(grep -rn '#include "' --include=*.h --include=*.cpp . | sed 's|^\./||')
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

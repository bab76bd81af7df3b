#!/usr/bin/env bash
# Fails when an include points up the layers (core <- win32 <- ui <- subsystems <- app), or when
# portable code (core/ and every file that is not a Win32 adapter of its subsystem) includes a
# Windows header.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../src"
status=0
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
    fi
done < <(grep -rn '#include "' --include=*.h --include=*.cpp . | sed 's|^\./||')
# The portable library's sources are listed in src/CMakeLists.txt (pw_core).
for f in $(sed -n '/^add_library(pw_core/,/^)/p' CMakeLists.txt | grep -o '[a-z0-9_/]*\.cpp'); do
    for g in "$f" "${f%.cpp}.h"; do
        [ -f "$g" ] || continue
        if grep -q '#include <windows.h>\|#include "win32/\|#include "ui/' "$g"; then
            echo "layering: portable $g includes Windows code" >&2
            status=1
        fi
    done
done
exit $status

#!/usr/bin/env bash
# Counts the public member functions (constructors and destructor included) of a class as its
# header declares them: every declaration in a public section whose name is followed by "(",
# one per statement, so that a definition written inline counts once.
#   count_public_members.sh [HEADER] [CLASS]   (default: src/app/main_window.h TAppForm)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
header=${1:-src/app/main_window.h}
class=${2:-TAppForm}
# Comments out, then one statement per line: a declaration ends at ";" or at a body's "{".
sed 's|//.*||' "$header" | awk -v class="$class" '
    function flush() {
        if (stmt ~ /\(/ && stmt !~ /^[ \t]*(static[ \t]+)?(inline[ \t]+)?constexpr[ \t]/ &&
            stmt !~ /^[ \t]*(using|friend|typedef)[ \t]/) {
            count++
            if (verbose) print stmt > "/dev/stderr"
        }
        stmt = ""
    }
    !inside && $0 ~ "^class " class "[ :{]" { inside = 1; depth = 0; access = "private"; next }
    !inside { next }
    {
        line = $0
        if (depth == 0 && line ~ /^};/) { inside = 0; next }
        if (depth == 0 && match(line, /^[ \t]*(public|protected|private):/)) {
            access = line; sub(/^[ \t]*/, "", access); sub(/:.*/, "", access); next
        }
        for (i = 1; i <= length(line); i++) {
            c = substr(line, i, 1)
            if (depth == 0 && access == "public") {
                if (c == ";") { flush(); continue }
                if (c == "{") { if (stmt ~ /\)/) flush(); else stmt = stmt c; }
                else stmt = stmt c
            }
            if (c == "{") depth++
            else if (c == "}") { depth--; if (depth == 0 && access == "public") stmt = "" }
        }
        if (depth == 0 && access == "public") stmt = stmt " "
    }
    END { print count + 0 }' verbose="${VERBOSE:-0}"

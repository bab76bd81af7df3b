#!/usr/bin/env bash
# The layering check on small source trees: it passes a sound one and names what is wrong in
# one whose subsystems include each other, directly or round a longer cycle, or whose include
# points up the layers.
set -uo pipefail
check=$(cd "$(dirname "${BASH_SOURCE[0]}")/../scripts" && pwd)/check_layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree NAME FILE:INCLUDE...: a source tree whose FILE includes "INCLUDE".
tree() {
    local dir=$work/$1 pair
    shift
    for pair in "$@"; do
        mkdir -p "$dir/$(dirname "${pair%%:*}")"
        echo "#include \"${pair#*:}\"" >>"$dir/${pair%%:*}"
    done
}
# expect NAME STATUS [TEXT...]: the check's exit status on the tree, and texts its output has.
expect() {
    local name=$1 want=$2 out got text
    shift 2
    out=$("$check" "$work/$name" 2>&1)
    got=$?
    if [ "$got" -ne "$want" ]; then
        echo "FAIL $name: exit $got, expected $want"$'\n'"$out"
        failures=$((failures + 1))
    fi
    for text in "$@"; do
        if ! grep -qF -- "$text" <<<"$out"; then
            echo "FAIL $name: no \"$text\" in"$'\n'"$out"
            failures=$((failures + 1))
        fi
    done
}

tree sound about/box.cpp:i18n/translate.h i18n/translate.h:core/text.h cli/load.cpp:layout/csv.h \
    layout/csv.cpp:inventory/desktop.h app/main.cpp:about/box.h
expect sound 0
tree pair about/box.cpp:i18n/translate.h i18n/translate.cpp:about/box.h
expect pair 1 "round a cycle: about i18n" "about/box.cpp includes i18n/" \
    "i18n/translate.cpp includes about/"
tree ring cli/load.cpp:layout/csv.h layout/csv.cpp:inventory/desktop.h \
    inventory/desktop.cpp:cli/load.h tools/x.cpp:cli/load.h
expect ring 1 "round a cycle:" "cli/load.cpp includes layout/" "layout/csv.cpp includes inventory/" \
    "inventory/desktop.cpp includes cli/"
tree upward ui/window.cpp:about/box.h
expect upward 1 "ui/window.cpp includes about/"

[ "$failures" -eq 0 ] && echo "check_layers_test.sh: all passed"
exit $((failures > 0))

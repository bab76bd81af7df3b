#!/usr/bin/env bash
# Fails when the test program has a suite that no CTest entry runs:
#   check_suites.sh TEST_PROGRAM SUITE...
# The suites given are those tests/CMakeLists.txt found in the sources when it configured; the
# program's own list (--gtest_list_tests, under Wine) is what actually runs. Suite names of
# parameterised and typed suites (Prefix/Suite, Suite/0) count by their own name.
set -uo pipefail
program=$1
shift
declare -A known=()
for suite in "$@"; do known[$suite]=1; done

listing=$(wine "$program" --gtest_list_tests 2>/dev/null | tr -d '\r')
[ -n "$listing" ] || { echo "check_suites.sh: $program listed no tests"; exit 1; }
status=0 count=0
while read -r line; do
    line=${line%%#*}            # "Suite/0.  # TypeParam = ..."
    line=${line%"${line##*[! ]}"}
    case $line in
        *.) ;;
        *) continue ;;
    esac
    count=$((count + 1))
    name=${line%.}
    found=0
    IFS=/ read -ra parts <<<"$name"
    for part in "${parts[@]}"; do
        [ -n "${known[$part]:-}" ] && found=1
    done
    if [ "$found" -eq 0 ]; then
        echo "check_suites.sh: the suite $name runs in no CTest entry: tests/CMakeLists.txt did" \
            "not find it in the sources (configure again, or give it an entry of its own)"
        status=1
    fi
done < <(grep -v '^ ' <<<"$listing")
[ "$status" -eq 0 ] && echo "check_suites.sh: each of the $count suites runs in a CTest entry"
exit $status

#!/usr/bin/env bash
# Runs a test command for CTest: run_test.sh COMMAND [ARGUMENTS...], for a Windows test program
# `wine PROGRAM ...`.
#
# A test that CTest gave a test slot runs on that slot's display and in its Wine prefix
# (scripts/common.sh, use_test_slot).
# The command writes to a file, not to CTest's pipe, and the file is printed when the run ends.
# A Wine service started on first use inherits the program's handles and outlives it, so it
# would hold CTest's pipe open until the time-out although the tests had long finished.
# And should a GoogleTest program not end after it printed its summary, the run is judged by
# that summary once a grace period has passed, and says so.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../scripts/common.sh"
use_test_slot

grace=${PANEWRIGHT_EXIT_GRACE_SECONDS:-30}
log=$(mktemp)
trap 'rm -f "$log" "$log.judged"' EXIT

"$@" </dev/null >"$log" 2>&1 &
pid=$!

# The watch looks at the log now and then; the run itself ends as soon as the program does.
(
    summary_since=
    while kill -0 "$pid" 2>/dev/null; do
        if [ -z "$summary_since" ]; then
            grep -q '^\[==========\] .* ran\.' "$log" && summary_since=$SECONDS
        elif [ $((SECONDS - summary_since)) -ge "$grace" ]; then
            touch "$log.judged"
            kill -KILL "$pid" 2>/dev/null
            exit 0
        fi
        sleep 0.5
    done
) >/dev/null 2>&1 &
watch=$!
wait "$pid"
status=$?
kill "$watch" 2>/dev/null
wait "$watch" 2>/dev/null
cat "$log"
if [ -f "$log.judged" ]; then
    echo "run_test.sh: the program printed its summary but had not ended ${grace} s later;" \
        "judged by the summary"
    grep -q '^\[  PASSED  \]' "$log" && ! grep -q 'FAILED TESTS\?$' "$log"
    exit $?
fi
exit "$status"

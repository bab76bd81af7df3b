#!/usr/bin/env bash
# Runs a test command for CTest: run_test.sh COMMAND [ARGUMENTS...], for a Windows test program
# `wine PROGRAM ...`.
#
# The command writes to a file, not to CTest's pipe, and the file is printed when the run ends.
# A Wine service started on first use inherits the program's handles and outlives it, so it
# would hold CTest's pipe open until the time-out although the tests had long finished.
# And should a GoogleTest program not end after it printed its summary, the run is judged by
# that summary once a grace period has passed, and says so.
set -u

grace=${PANEWRIGHT_EXIT_GRACE_SECONDS:-30}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

"$@" </dev/null >"$log" 2>&1 &
pid=$!

summary_since=
while kill -0 "$pid" 2>/dev/null; do
    if [ -z "$summary_since" ]; then
        grep -q '^\[==========\] .* ran\.' "$log" && summary_since=$SECONDS
    elif [ $((SECONDS - summary_since)) -ge "$grace" ]; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        cat "$log"
        echo "run_test.sh: the program printed its summary but had not ended ${grace} s later;" \
            "judged by the summary"
        grep -q '^\[  PASSED  \]' "$log" && ! grep -q 'FAILED TESTS\?$' "$log"
        exit $?
    fi
    sleep 0.2
done
wait "$pid"
status=$?
cat "$log"
exit "$status"

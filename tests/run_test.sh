#!/usr/bin/env bash
# Runs a test command for CTest: run_test.sh COMMAND [ARGUMENTS...], for a Windows test program
# `wine PROGRAM ...`.
#
# A test that CTest gave a test slot runs on that slot's display and in its Wine prefix
# (scripts/common.sh, use_test_slot).
# The command writes to a file, not to CTest's pipe, and the file is printed when the run ends:
# a Wine service started on first use inherits the program's handles and outlives it, so it
# would hold CTest's pipe open until the time-out although the tests had long finished.
# A program that has printed GoogleTest's summary but has not ended a while later
# (PANEWRIGHT_EXIT_GRACE_SECONDS, default 30) hangs at exit: the run fails, and shows what was
# still running.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../scripts/common.sh"
use_test_slot

grace=${PANEWRIGHT_EXIT_GRACE_SECONDS:-30}
log=$(mktemp)
trap 'rm -f "$log" "$log.hung"' EXIT

"$@" </dev/null >"$log" 2>&1 &
pid=$!

# The watch looks at the log now and then; the run itself ends as soon as the program does.
(
    summary_since=
    while kill -0 "$pid" 2>/dev/null; do
        if [ -z "$summary_since" ]; then
            grep -q '^\[==========\] .* ran\.' "$log" && summary_since=$SECONDS
        elif [ $((SECONDS - summary_since)) -ge "$grace" ]; then
            ps -o pid,ppid,stat,etime,args --ppid "$pid" -p "$pid" >"$log.hung" 2>&1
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
if [ -f "$log.hung" ]; then
    echo "run_test.sh: FAILED: the program printed its summary but had not ended ${grace} s later." \
        "Still running then:"
    cat "$log.hung"
    exit 1
fi
exit "$status"

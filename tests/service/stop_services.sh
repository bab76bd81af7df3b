#!/usr/bin/env bash
# Stops what start_services.sh started and takes the test CA out of the system trust store.
set -uo pipefail
work=$1
for name in trusted untrusted; do
    if [ -f "$work/$name.pid" ]; then
        kill "$(cat "$work/$name.pid")" 2>/dev/null
        rm -f "$work/$name.pid"
    fi
done
if [ -f "$work/ca-installed" ]; then
    rm -f /usr/local/share/ca-certificates/panewright-test-ca.crt
    update-ca-certificates --fresh >/dev/null 2>&1
    rm -f "$work/ca-installed"
fi
exit 0

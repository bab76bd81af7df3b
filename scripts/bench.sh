#!/usr/bin/env bash
# Builds everything and runs the named benchmarks under Wine on a private display:
#   scripts/bench.sh refresh_bench layout_bench
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
setup_all
start_wine_session
cd "$BUILD/windows"
for bench in "$@"; do
    echo "== $bench"
    wine "./$bench.exe"
done

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for the given number of seconds, seeded from fuzz/corpus/<target>/:
#   scripts/fuzz.sh [--seconds N] [target ...]      (default: 60 seconds, every target)
# New inputs go to build/fuzz/corpus/<target>/, crashes to build/fuzz/artifacts/<target>/.
# Exits non-zero when a target finds a crash or a broken property.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds=60
targets=()
while [ $# -gt 0 ]; do
    case $1 in
        --seconds) seconds=$2; shift 2 ;;
        -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
        *) targets+=("$1"); shift ;;
    esac
done

ensure_packages
FUZZ_BUILD=$BUILD/fuzz
cmake -S "$ROOT/fuzz" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$FUZZ_BUILD" -j "$JOBS" >"$FUZZ_BUILD.build.log" 2>&1 || { cat "$FUZZ_BUILD.build.log" >&2; exit 1; }
[ ${#targets[@]} -gt 0 ] || mapfile -t targets <"$FUZZ_BUILD/fuzz_targets.txt"

failed=()
for target in "${targets[@]}"; do
    [ -n "$target" ] || continue
    corpus=$FUZZ_BUILD/corpus/$target artifacts=$FUZZ_BUILD/artifacts/$target
    mkdir -p "$corpus" "$artifacts" "$ROOT/fuzz/corpus/$target"
    log "fuzzing $target for ${seconds}s"
    # The first folder takes what the run finds; the seeds in the repository stay as they are.
    if "$FUZZ_BUILD/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$ROOT/fuzz/corpus/$target" \
        >"$FUZZ_BUILD/$target.log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$FUZZ_BUILD/$target.log")
        printf '%-20s %12s runs, corpus %s inputs, no findings\n' "$target" "${runs:-?}" \
            "$(find "$corpus" -type f | wc -l)"
    else
        tail -n 40 "$FUZZ_BUILD/$target.log"
        printf '%-20s FAILED, input kept in %s\n' "$target" "$artifacts"
        failed+=("$target")
    fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz targets with findings: ${failed[*]}" >&2; exit 1; }

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for the given number of seconds, seeded from fuzz/corpus/<target>/:
#   scripts/fuzz.sh [--seconds N] [target ...]      (default: 60 seconds, every target)
# New inputs go to build/fuzz/corpus/<target>/, crashes to build/fuzz/artifacts/<target>/.
# Exits non-zero when a target finds a crash or a broken property, or when one input takes
# longer than PANEWRIGHT_FUZZ_TIMEOUT seconds (default 30) or more memory than the limit.
# Inputs run up to PANEWRIGHT_FUZZ_MAX_LEN bytes (default 256 KiB) and long ones are tried from
# the start: with the sanitizers and the fuzzer's instrumentation a linear reader takes a few
# seconds on such an input, one that compares each line with every other takes minutes.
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

# Large seeds of the shapes that cost a careless reader the most (many distinct keys and
# sections, many lines, quotes that never close), just below the length limit, so that even a
# run of a few seconds meets them. They are made here, not kept in the repository.
large_seeds() {
    local target=$1 folder=$2 limit=${PANEWRIGHT_FUZZ_MAX_LEN:-262144}
    # Writes lines of the pattern (%d: the line's number) after the head until the limit.
    fill() {
        awk -v limit="$limit" -v head="$1" -v pattern="$2" -v every="${3:-0}" -v other="${4:-}" \
            'BEGIN { printf "%s", head; n = length(head)
                for (i = 0; n < limit - 64; i++) {
                    l = sprintf((every > 0 && i % every == 0) ? other : pattern, i)
                    printf "%s", l; n += length(l) } }'
    }
    case $target in
        ini_read)
            fill '[Settings]\r\n' 'Key%d=1\r\n' >"$folder/large-keys"
            fill '' '[S%d]\r\n' 2 'k=%d\r\n' >"$folder/large-sections" ;;
        layout_read)
            fill '\000' '\n' >"$folder/large-empty"
            fill '\000' '"a%d,\n' >"$folder/large-open-quotes" ;;
        language_files) fill '' '{Key %d}x\n' >"$folder/large-keys" ;;
    esac
}

# Runs one target; its summary goes to TARGET.summary, and TARGET.failed marks a finding.
fuzz_one() {
    local target=$1 corpus=$FUZZ_BUILD/corpus/$1 artifacts=$FUZZ_BUILD/artifacts/$1
    large_seeds "$target" "$FUZZ_BUILD/seeds/$target"
    log "fuzzing $target for ${seconds}s"
    # The first folder takes what the run finds; the seeds in the repository stay as they are.
    if "$FUZZ_BUILD/$target" -max_total_time="$seconds" -timeout="${PANEWRIGHT_FUZZ_TIMEOUT:-30}" \
        -max_len="${PANEWRIGHT_FUZZ_MAX_LEN:-262144}" -len_control=0 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$ROOT/fuzz/corpus/$target" \
        "$FUZZ_BUILD/seeds/$target" \
        >"$FUZZ_BUILD/$target.log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$FUZZ_BUILD/$target.log")
        printf '%-20s %12s runs, corpus %s inputs, no findings\n' "$target" "${runs:-?}" \
            "$(find "$corpus" -type f | wc -l)" >"$FUZZ_BUILD/$target.summary"
    else
        { tail -n 40 "$FUZZ_BUILD/$target.log"
          printf '%-20s FAILED, input kept in %s\n' "$target" "$artifacts"; } >"$FUZZ_BUILD/$target.summary"
        touch "$FUZZ_BUILD/$target.failed"
    fi
}

# The targets run side by side, one per core (PANEWRIGHT_FUZZ_JOBS), and report in their order.
parallel=${PANEWRIGHT_FUZZ_JOBS:-$JOBS}
for target in "${targets[@]}"; do
    [ -n "$target" ] || continue
    mkdir -p "$FUZZ_BUILD/corpus/$target" "$FUZZ_BUILD/artifacts/$target" \
        "$ROOT/fuzz/corpus/$target" "$FUZZ_BUILD/seeds/$target"
    rm -f "$FUZZ_BUILD/$target.summary" "$FUZZ_BUILD/$target.failed"
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    fuzz_one "$target" &
done
wait
failed=()
for target in "${targets[@]}"; do
    [ -n "$target" ] || continue
    cat "$FUZZ_BUILD/$target.summary" 2>/dev/null || echo "$target: no summary"
    [ -f "$FUZZ_BUILD/$target.summary" ] && [ ! -f "$FUZZ_BUILD/$target.failed" ] || failed+=("$target")
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz targets with findings: ${failed[*]}" >&2; exit 1; }

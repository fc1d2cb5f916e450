#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each one for a fixed number of executions on its corpus.
#   scripts/fuzz.sh [--runs N] [--parallel P] [--fresh] [TARGET...]
# TARGET is a target's name without "fuzz_" (host_state, zip_extract, ...); all of them by default.
#   --runs N      executions per target (default 20000)
#   --parallel P  targets run at the same time, one process each (default 2)
#   --fresh       start every corpus from the seeds again
# The seeds are made from the project's own files (fuzz/make_seeds.py); each corpus grows in
# build-fuzz/corpus/TARGET. A finding (a crash, a sanitizer report, a failed check, a hang)
# is kept in build-fuzz/findings/TARGET/ and makes the script fail. Logs: build-fuzz/logs/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-fuzz"

runs=20000
parallel=2
fresh=0
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs="$2"; shift 2 ;;
        --parallel) parallel="$2"; shift 2 ;;
        --fresh) fresh=1; shift ;;
        -h|--help) sed -n '2,12p' "${BASH_SOURCE[0]}"; exit 0 ;;
        *) targets+=("$1"); shift ;;
    esac
done

"$here/scripts/setup.sh"
source "$here/scripts/ci_options.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBREX_FUZZ=ON \
          -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${ombrex_ci_options[@]}"
elif [ ${#ombrex_ci_options[@]} -gt 0 ]; then
    cmake "$build" "${ombrex_ci_options[@]}" > /dev/null
fi
build_start=$SECONDS
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
echo "fuzz targets built in $((SECONDS - build_start)) s"

python3 "$here/fuzz/make_seeds.py" "$build/seeds" "$build/resources/Presets.zip" > /dev/null

if [ ${#targets[@]} -eq 0 ]; then
    for program in "$build"/fuzz/fuzz_*; do
        targets+=("$(basename "$program" | sed 's/^fuzz_//')")
    done
fi

# The dictionary and the largest input of each target.
options_for() {
    case "$1" in
        zip_extract) echo "-dict=$here/fuzz/zip.dict -max_len=16384" ;;
        process_events) echo "-max_len=4096" ;;
        *) echo "-dict=$here/fuzz/xml.dict -max_len=16384" ;;
    esac
}

run_target() {
    local target="$1"
    local corpus="$build/corpus/$target" findings="$build/findings/$target" log="$build/logs/$target.log"
    [ "$fresh" -eq 0 ] || rm -rf "$corpus"
    mkdir -p "$corpus" "$findings" "$build/logs" "$build/seeds/$target"
    local start=$SECONDS status=0
    # shellcheck disable=SC2046
    "$build/fuzz/fuzz_$target" -runs="$runs" $(options_for "$target") -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$build/seeds/$target" > "$log" 2>&1 || status=$?
    local done_line executed
    done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)"
    executed="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    if [ "$status" -eq 0 ]; then
        printf '%-18s executions %s  %s  (%d s)\n' "$target" "${executed:-?}" \
            "$(echo "$done_line" | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[A-Za-z]*')" "$((SECONDS - start))"
    else
        printf '%-18s FINDING (exit %d) after %d s; input kept in %s; log %s\n' "$target" "$status" \
            "$((SECONDS - start))" "$findings" "$log"
        tail -n 60 "$log"
    fi
    return "$status"
}

# The targets write their inputs to files in a private home; a memory file system where there
# is one keeps the disk out of every execution.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=0
running=0
for target in "${targets[@]}"; do
    if [ ! -x "$build/fuzz/fuzz_$target" ]; then
        echo "no fuzz target $target" >&2
        failed=1
        continue
    fi
    if [ "$running" -ge "$parallel" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
    run_target "$target" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done

if [ "$failed" -ne 0 ]; then
    echo "fuzzing found faults (or a target is missing); see above" >&2
    exit 1
fi
echo "every target ran $runs executions without a finding"

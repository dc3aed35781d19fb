#!/bin/sh
# SPDX-License-Identifier: MIT
# Long fuzzing runs: every libFuzzer target of a fuzz build (fuzz_* executables), each for a set
# time, a few at once (a pool: each worker takes the next target left). Each target grows its own
# corpus in the build tree, starting from its seed folder, and keeps any crashing input there; a
# summary line per target gives its executions.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [PARALLEL_TARGETS] [BUILD_DIR] [NAME_PATTERN]
#   scripts/fuzz.sh long [MOST_SECONDS_PER_TARGET] [PARALLEL_TARGETS] [BUILD_DIR] [NAME_PATTERN]
#
# Defaults: 600 seconds, 4 targets at a time, build/fuzz, every target (fuzz_*; NAME_PATTERN may
# hold several patterns, separated by spaces) (configured if missing, then built;
# KESTRA_FUZZ_SKIP_BUILD=1 leaves the build alone, as the fuzz-long target, which builds first).
# "long" runs each target to 10^7 executions (not part of CI), stopping early only at the given
# time (default: none), and ends with a table of executions, coverage and findings per target; it
# fails when a target found something, failed or stopped short of its executions.
set -eu

repo_root=$(cd "$(dirname "$0")/.." && pwd)
long_runs=
if [ "${1:-}" = long ]; then
    long_runs=10000000
    shift
    seconds=${1:-0}
else
    seconds=${1:-600}
fi
parallel=${2:-4}
build=${3:-$repo_root/build/fuzz}
pattern=${4:-fuzz_*}

if [ ! -d "$build" ]; then
    cmake --preset fuzz -G Ninja -S "$repo_root"
fi
if [ "${KESTRA_FUZZ_SKIP_BUILD:-0}" != 1 ]; then
    cmake --build "$build"
fi

results=$build/fuzz-long
mkdir -p "$results"

# The folder of seeds of a target: corpus/<target>_seeds or corpus/<target without fuzz_>.
seeds_of() {
    for candidate in "$repo_root/tests/fuzz/corpus/$1_seeds" \
        "$repo_root/tests/fuzz/corpus/${1#fuzz_}"; do
        if [ -d "$candidate" ]; then
            echo "$candidate"
            return
        fi
    done
}

run_target() {
    target=$1
    name=$(basename "$target")
    corpus=$results/$name/corpus
    artifacts=$results/$name/artifacts/
    mkdir -p "$corpus" "$artifacts"
    status=0
    # The toolkit's parsers keep fontconfig caches for the life of the process.
    # shellcheck disable=SC2046,SC2086 # no run limit or one option; no seed folder or one
    LSAN_OPTIONS=suppressions=$repo_root/tests/editor/lsan.supp \
        "$target" -max_total_time="$seconds" ${long_runs:+-runs=$long_runs} -print_final_stats=1 \
        -artifact_prefix="$artifacts" "$corpus" $(seeds_of "$name") \
        >"$results/$name/log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$results/$name/log" | tail -n 1)
    found=$(find "$artifacts" -type f | wc -l)
    if [ -n "$long_runs" ]; then
        # The last status line's coverage: "#N ... cov: C ft: F corp: K/..."
        cov=$(grep -o 'cov: [0-9]*' "$results/$name/log" | tail -n 1 | cut -d' ' -f2)
        ft=$(grep -o 'ft: [0-9]*' "$results/$name/log" | tail -n 1 | cut -d' ' -f2)
        corpus_files=$(find "$corpus" -type f | wc -l)
        # A run the time limit stopped short of its executions says so.
        short=
        if [ "${runs:-0}" -lt "$long_runs" ]; then
            short=", time limit"
        fi
        printf '| %s | %s | %s | %s | %s | %s | exit %s%s |\n' "$name" "${runs:-?}" "${cov:-?}" \
            "${ft:-?}" "$corpus_files" "$found" "$status" "$short" >"$results/$name/summary"
        cat "$results/$name/summary"
    else
        echo "$name: ${runs:-?} executions in ${seconds} s, exit $status, $found crashing inputs" |
            tee "$results/$name/summary"
    fi
}

# A pool of workers, each taking the next target nobody has claimed, so a slow target holds up
# only its own worker. A claim is a folder made in a scratch folder of this run: mkdir is atomic.
claims=$(mktemp -d)
trap 'rm -rf "$claims"' EXIT
work() {
    for target in $targets; do
        if mkdir "$claims/$(basename "$target")" 2>/dev/null; then
            run_target "$target"
        fi
    done
}

# shellcheck disable=SC2086 # one or more patterns
targets=$(
    set -f # the patterns are find's, not the shell's
    for name in $pattern; do
        find "$build" -type f -perm -u+x -name "$name" ! -path "$results/*"
    done | sort -u
)
worker=0
while [ "$worker" -lt "$parallel" ]; do
    work &
    worker=$((worker + 1))
done
wait

summaries=$(for target in $targets; do echo "$results/$(basename "$target")/summary"; done)
if [ -n "$long_runs" ]; then
    echo
    echo "| target | executions | coverage (cov) | features (ft) | corpus files | findings | |"
    echo "|---|---|---|---|---|---|---|"
    # shellcheck disable=SC2086 # one path per target
    cat $summaries
    # shellcheck disable=SC2086
    ! grep -q -v ' | 0 | exit 0 |$' $summaries
else
    # shellcheck disable=SC2086 # one path per target
    cat $summaries
    # shellcheck disable=SC2086
    ! grep -q -v ', exit 0, 0 crashing inputs$' $summaries
fi

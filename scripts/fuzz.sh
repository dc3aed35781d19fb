#!/bin/sh
# SPDX-License-Identifier: MIT
# Long fuzzing runs: every libFuzzer target of a fuzz build (fuzz_* executables), each for a set
# time, a few at once. Each target grows its own corpus in the build tree, starting from its seed
# folder, and keeps any crashing input there; a summary line per target gives its executions.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [PARALLEL_TARGETS] [BUILD_DIR] [NAME_PATTERN]
#
# Defaults: 600 seconds, 4 targets at a time, build/fuzz, every target (fuzz_*) (configured if missing, then built;
# KESTRA_FUZZ_SKIP_BUILD=1 leaves the build alone, as the fuzz-long target, which builds first).
set -eu

repo_root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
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
    LSAN_OPTIONS=suppressions=$repo_root/tests/editor/lsan.supp \
        "$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts" "$corpus" $(seeds_of "$name") \
        >"$results/$name/log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$results/$name/log" | tail -n 1)
    found=$(find "$artifacts" -type f | wc -l)
    echo "$name: ${runs:-?} executions in ${seconds} s, exit $status, $found crashing inputs" |
        tee "$results/$name/summary"
}

targets=$(find "$build" -type f -perm -u+x -name "$pattern" ! -path "$results/*" | sort)
running=0
for target in $targets; do
    run_target "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait
        running=0
    fi
done
wait

summaries=$(for target in $targets; do echo "$results/$(basename "$target")/summary"; done)
# shellcheck disable=SC2086 # one path per target
cat $summaries
# shellcheck disable=SC2086
! grep -q -v ', exit 0, 0 crashing inputs$' $summaries

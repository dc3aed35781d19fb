#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# Installs what is missing, then builds and runs the whole test suite: the native build, the
# sanitizer builds, the 32-bit and 64-bit Windows DLLs under Wine, and the fuzz smoke runs when
# fuzz targets exist.
# Prints a summary; the last line is "N passed, N failed" over all runs. Exits non-zero when any
# build or test failed. A build that does not configure or compile counts as one failure.
set -u
. "$(dirname "$0")/common.sh"
cd "$repo_root" || exit 1

sh "$repo_root/scripts/install-deps.sh" || exit 1

# Every tool is installed now: a host-tool test may not skip for want of one.
export KESTRA_REQUIRE_HOST_TOOLS=1
# Ctest stops a hung test (a Wine program waiting on a dialog, say) instead of stalling CI.
test_timeout=600

total_passed=0
total_failed=0
summary=""

note() {
    summary="$summary$(printf '%-12s %s' "$1" "$2")
"
}

# count_from_report NAME REPORT: an attribute of the <testsuite> element of ctest's JUnit report,
# which writes one attribute per line.
count_from_report() {
    sed -n "s/^[[:space:]]*$1=\"\([0-9]*\)\".*/\1/p" "$2" | head -n 1
}

# The build target and the ctest name pattern of the next suite; empty: everything and every
# test.
suite_target=""
suite_tests=""

# run_suite PRESET TEST_JOBS [WRAPPER...]: builds build/PRESET and runs its ctest with TEST_JOBS
# tests at a time, through WRAPPER when given; adds its figures to the totals.
run_suite() {
    preset=$1
    test_jobs=$2
    shift 2
    build_dir="$repo_root/build/$preset"
    echo "==== $preset: configure and build"
    if ! configure_and_build "$preset" "$suite_target"; then
        total_failed=$((total_failed + 1))
        note "$preset" "BUILD FAILED"
        return
    fi
    echo "==== $preset: ctest"
    report="$build_dir/ctest-report.xml"
    rm -f "$report"
    as_user "$@" ctest --test-dir "$build_dir" -j "$test_jobs" --output-on-failure \
        --timeout "$test_timeout" --no-tests=error --output-junit "$report" \
        ${suite_tests:+-R "$suite_tests"}
    status=$?
    if [ ! -f "$report" ]; then
        total_failed=$((total_failed + 1))
        note "$preset" "CTEST FAILED (exit $status, no report)"
        return
    fi
    tests=$(count_from_report tests "$report")
    failed=$(count_from_report failures "$report")
    skipped=$(count_from_report skipped "$report")
    passed=$((tests - failed - skipped))
    # A crash that ctest did not count as a failed test still fails the run.
    if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
        failed=1
    fi
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
    note "$preset" "$passed passed, $failed failed, $skipped skipped"
}

run_suite linux "$jobs"
run_suite linux-asan "$jobs"
run_suite linux-tsan "$jobs"

# The Windows tests run under Wine in a prefix made fresh for this run inside the build tree:
# nothing lands in ~/.wine and no registry state survives from an earlier run. The prefix is
# created before ctest, of the kind the DLL needs (WINEARCH: win32 for the 32-bit DLL, win64 for
# the 64-bit one). The tests share one virtual display (with-display.sh), so those that open
# windows get them. They run one at a time: they share the prefix's registry, where instances
# keep their skin choice, and tests that set and read it must not overlap.
# run_windows_suite PRESET WINEARCH
run_windows_suite() {
    WINEPREFIX="$repo_root/build/$1/wineprefix"
    WINEARCH=$2
    WINEDEBUG=-all
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
    echo "==== $1: fresh $2 Wine prefix in $WINEPREFIX"
    as_user rm -rf "$WINEPREFIX"
    as_user mkdir -p "$WINEPREFIX"
    as_user wineboot --init >/dev/null 2>&1
    # wineserver lingers after the last program; wait for it so the next run starts clean.
    as_user wineserver -w
    run_suite "$1" 1 sh "$repo_root/scripts/with-display.sh"
    unset WINEPREFIX WINEARCH
}

run_windows_suite win32 win32
run_windows_suite win64 win64

# The fuzz build runs its targets' smoke runs alone: every other test has run in the builds
# above, and building them again with the fuzzing compiler doubled this build's time.
if ls "$repo_root"/tests/fuzz/fuzz_*.cpp >/dev/null 2>&1; then
    suite_target=fuzz_smoke_targets
    suite_tests='_smoke$'
    run_suite fuzz "$jobs"
    suite_target=""
    suite_tests=""
else
    note fuzz "no fuzz targets yet"
fi

echo
echo "==== summary"
printf '%s' "$summary"
echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]

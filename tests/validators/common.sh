# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# Shared by the validator tests: finding a validator in the validators folder, and a private
# home for the run. The folder holds programs made by others; where it is missing (a checkout
# without it) every validator test skips, also under KESTRA_REQUIRE_HOST_TOOLS=1. A folder that
# is there but lacks a program, or a tool the run needs (Xvfb, Wine), fails the test under
# KESTRA_REQUIRE_HOST_TOOLS=1 and skips it otherwise.
# shellcheck source=../hosts/common.sh
. "$(dirname "$0")/../hosts/common.sh"

# require_validator FOLDER PROGRAM: the program's path in $validator.
require_validator() {
    if [ ! -d "$1" ]; then
        echo "SKIP: no validators folder at $1 (the KESTRA_VALIDATORS_DIR cache variable names it)"
        exit 77
    fi
    validator="$1/$2"
    [ -x "$validator" ] || missing_validator "$1" "$2"
}

# missing_validator FOLDER PROGRAM: the folder is there without the program.
missing_validator() {
    if [ "${KESTRA_REQUIRE_HOST_TOOLS:-0}" = 1 ]; then
        fail "the validators folder $1 has no program $2"
    fi
    echo "SKIP: the validators folder $1 has no program $2"
    exit 77
}

# require_command NAME WHAT: a program the run needs on the PATH.
require_command() {
    command -v "$1" >/dev/null 2>&1 || missing_tool "$2 ($1)"
}

# Gives the run a home and settings folders of its own, so that neither the validator nor the
# plug-in it loads (which stores its skin choice) writes the user's.
private_home() {
    make_scratch
    HOME="$scratch/home"
    XDG_CONFIG_HOME="$scratch/config"
    XDG_CACHE_HOME="$scratch/cache"
    XDG_DATA_HOME="$scratch/data"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
    export HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
}

# check_vst3_result OUTPUT STATUS: the SDK validator's summary line says some tests passed and
# none failed, and the program agrees.
check_vst3_result() {
    result=$(printf '%s\n' "$1" | grep -o 'Result: [0-9]* tests passed, [0-9]* tests failed' |
        tail -n 1)
    [ -n "$result" ] || fail "the validator printed no result line (exit $2)"
    passed=$(echo "$result" | sed 's/Result: \([0-9]*\) tests passed.*/\1/')
    failed=$(echo "$result" | sed 's/.*passed, \([0-9]*\) tests failed/\1/')
    [ "$failed" -eq 0 ] || fail "$result"
    [ "$passed" -gt 0 ] || fail "$result: nothing was tested"
    [ "$2" -eq 0 ] || fail "$result, but the validator exited with $2"
    echo "$result"
}

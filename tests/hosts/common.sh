# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# Shared by the host-tool tests: failing, and skipping when a tool is not installed.
# ctest treats exit code 77 as a skip (SKIP_RETURN_CODE). With KESTRA_REQUIRE_HOST_TOOLS=1 (set by
# scripts/test.sh, which installs every tool first) a missing tool is a failure instead.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# missing_tool NAME: skips the test, or fails it when the tools are required.
missing_tool() {
    if [ "${KESTRA_REQUIRE_HOST_TOOLS:-0}" = 1 ]; then
        fail "$1 is not installed (scripts/install-deps.sh installs it)"
    fi
    echo "SKIP: $1 is not installed"
    exit 77
}

# require_executable PATH NAME: PATH is the tool as configured; NAME says what it is.
require_executable() {
    case "$1" in
    "" | *NOTFOUND) missing_tool "$2" ;;
    esac
    [ -x "$1" ] || missing_tool "$2 ($1)"
}

# A fresh folder for this test, removed when the script ends.
make_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestra-host-test.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
}

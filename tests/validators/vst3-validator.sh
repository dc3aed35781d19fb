#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# The VST 3 SDK's validator, extensive mode (-e), on the Linux bundle: 0 tests failed.
# usage: vst3-validator.sh VALIDATORS BUNDLE
set -u
. "$(dirname "$0")/common.sh"
require_validator "$1" vst3-validator
bundle=$2
[ -d "$bundle" ] || fail "no bundle at $bundle"
private_home

status=0
output=$("$validator" -e "$bundle" 2>&1) || status=$?
printf '%s\n' "$output" | grep -B 2 -E '\[Failed\]|Error|Warning' || true
check_vst3_result "$output" "$status"

#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# The VST 3 SDK's validator built for 64-bit Windows, extensive mode (-e), under Wine in the
# build's 64-bit prefix, on the win64 bundle: 0 tests failed.
# usage: vst3-validator-win64.sh VALIDATORS WINE_RUN BUNDLE (BUNDLE as a Windows path)
set -u
. "$(dirname "$0")/common.sh"
require_validator "$1" vst3-validator-win64.exe
wine_run=$2
bundle=$3
require_command wine "Wine"

status=0
output=$(sh "$wine_run" win64 "$validator" -e "$bundle" 2>&1) || status=$?
printf '%s\n' "$output" | grep -B 2 -E '\[Failed\]|Error|Warning' || true
check_vst3_result "$output" "$status"

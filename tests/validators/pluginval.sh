#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# pluginval at strictness 10 on the Linux VST 3 bundle, on a private virtual display (its editor
# tests open windows), with the SDK validator as its VST 3 validator: SUCCESS. Extra arguments
# go to pluginval (the randomised run: --random-seed 12345 --repeat 5 --randomise). A run
# without a seed prints the one it drew ("Random seed: 0x..."), which replays it.
# usage: pluginval.sh VALIDATORS WITH_DISPLAY BUNDLE [PLUGINVAL_ARGS...]
set -u
. "$(dirname "$0")/common.sh"
require_validator "$1" pluginval
folder=$1
with_display=$2
bundle=$3
shift 3
[ -x "$folder/pluginval-vst3-validator" ] || missing_validator "$folder" pluginval-vst3-validator
require_command Xvfb "the virtual display Xvfb"
[ -d "$bundle" ] || fail "no bundle at $bundle"
private_home

status=0
output=$(sh "$with_display" "$validator" --strictness-level 10 "$@" \
    --vst3validator "$folder/pluginval-vst3-validator" --validate "$bundle" 2>&1) || status=$?
printf '%s\n' "$output" | grep -E '^(Random seed|Running tests|Strictness)' || true
failures=$(printf '%s\n' "$output" | grep -E '^!!! Test|^\*\*\* FAILED|FAILED!!' | sort | uniq -c)
[ -z "$failures" ] || fail "pluginval found faults:
$failures"
[ "$status" -eq 0 ] || fail "pluginval exited with $status:
$(printf '%s\n' "$output" | tail -n 20)"
printf '%s\n' "$output" | grep -qx SUCCESS || fail "pluginval did not print SUCCESS"
echo "pluginval: SUCCESS"

#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# clap-validator's whole suite on Kestra.clap, each test in a process of its own: none failed
# or crashed. Skipped tests (extensions Kestra does not offer) and warnings are listed with
# the validator's reasons.
# usage: clap-validator.sh VALIDATORS PLUGIN.clap
set -u
. "$(dirname "$0")/common.sh"
require_validator "$1" clap-validator
plugin=$2
require_command jq "the JSON reader jq"
[ -f "$plugin" ] || fail "no plug-in at $plugin"
private_home

status=0
report=$("$validator" validate --json --hide-output "$plugin" 2>"$scratch/stderr") || status=$?
printf '%s' "$report" | jq -e '.results | length > 0' >/dev/null ||
    fail "clap-validator gave no results (exit $status): $(cat "$scratch/stderr")"
# One line per test that did not simply succeed: status, name, the validator's details.
printf '%s' "$report" | jq -r '.results[] | select(.status.code != "success") |
    "\(.status.code): \([.test[]][0].test): \(.status.details // "")"'
counts=$(printf '%s' "$report" | jq -r '[.results[].status.code] |
    "\(length) tests run, \(map(select(. == "success")) | length) passed, " +
    "\(map(select(. != "success" and . != "skipped" and . != "warning")) | length) failed, " +
    "\(map(select(. == "warning")) | length) warnings, \(map(select(. == "skipped")) | length) skipped"')
echo "$counts"
case "$counts" in
*" passed, 0 failed,"*) ;;
*) fail "clap-validator: $counts" ;;
esac
[ "$status" -eq 0 ] || fail "clap-validator exited with $status"

#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# lv2_validate (Debian's lv2-dev, on sord_validate) checks every data file of Kestra.lv2 against
# the published LV2 vocabularies: 0 errors and no warnings, and every term used belongs to a
# vocabulary the validator knows (none of Kestra's own).
# usage: lv2-validate.sh LV2_VALIDATE BUNDLE
set -eu
. "$(dirname "$0")/common.sh"
validator=$1
bundle=$2
require_executable "$validator" lv2_validate
command -v sord_validate >/dev/null 2>&1 || missing_tool "sord_validate (sordi)"
[ -d "$bundle" ] || fail "no bundle at $bundle"

set -- "$bundle"/*.ttl
[ "$#" -eq 3 ] || fail "expected manifest.ttl, Kestra.ttl and presets.ttl, found $*"
output=$("$validator" "$@" 2>&1) || fail "lv2_validate exited with an error: $output"
report=$(echo "$output" | grep -v '^Skipping file')
echo "$report"
echo "$report" | grep -Eq '^Found 0 errors among [0-9]+ files' || fail "lv2_validate found errors"
if echo "$report" | grep -qi 'warning'; then
    fail "lv2_validate warned"
fi

# Every prefix the data files declare is one of the published vocabularies.
grep -h '^@prefix' "$@" | sort -u | while read -r _ name uri _; do
    case "$uri" in
    "<http://lv2plug.in/ns/"* | "<http://usefulinc.com/ns/doap#>" | \
        "<http://xmlns.com/foaf/0.1/>" | "<http://www.w3.org/"*) ;;
    *) fail "$name $uri is not a published vocabulary" ;;
    esac
done
echo "lv2_validate accepts Kestra.lv2"

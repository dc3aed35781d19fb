#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# Qtractor's plug-in scanner accepts the Linux module with its name, 2 inputs, 2 outputs,
# MIDI input, 10 parameters, program chunks and an editor. This scanner asks for the plug-in category
# before opening the instance and answers the host version query with 2.
# usage: qtractor-scan.sh SCANNER MODULE
set -eu
. "$(dirname "$0")/common.sh"
scanner=$1
module=$2
require_executable "$scanner" "Qtractor's plug-in scanner"
[ -f "$module" ] || fail "no module at $module"

make_scratch
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config"

status=0
output=$(printf 'VST:%s\n' "$module" | "$scanner" 2>&1) || status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "the scanner exited with $status"

# VST|name|audio in:out|midi in:out|controls in:out|flags|file|index|unique id
line=$(echo "$output" | grep '^VST|' | head -n 1)
[ -n "$line" ] || fail "the scanner did not accept the plug-in"
field() {
    echo "$line" | cut -d'|' -f"$1"
}
[ "$(field 2)" = Kestra ] || fail "name is \"$(field 2)\", expected Kestra"
[ "$(field 3)" = 2:2 ] || fail "audio in:out is $(field 3), expected 2:2"
[ "$(field 4 | cut -d: -f1)" = 1 ] || fail "midi in:out is $(field 4), expected one MIDI input"
[ "$(field 5 | cut -d: -f1)" = 10 ] || fail "controls in:out is $(field 5), expected 10 inputs"
for flag in EXT GUI; do
    case ",$(field 6)," in
    *,"$flag",*) ;;
    *) fail "flags are $(field 6), expected $flag (EXT: program chunks, GUI: an editor)" ;;
    esac
done
[ "$(field 9)" = 0x4b535441 ] || fail "unique id is $(field 9), expected 0x4b535441 ('KSTA')"
echo "Qtractor accepts Kestra.so"

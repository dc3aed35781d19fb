#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# Qtractor's plug-in scanner accepts Kestra.clap with its name, 2 inputs, 2 outputs, one MIDI
# (note) input, 10 parameters, state and an editor, as it lists the VST 2 module. The two spare
# parameters are read-only (nothing a user sets), which Qtractor counts as output controls.
# usage: qtractor-clap-scan.sh SCANNER MODULE
set -eu
. "$(dirname "$0")/common.sh"
scanner=$1
module=$2
require_executable "$scanner" "Qtractor's plug-in scanner"
[ -f "$module" ] || fail "no module at $module"

make_scratch
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config"

status=0
output=$(printf 'CLAP:%s\n' "$module" | "$scanner" 2>&1) || status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "the scanner exited with $status"

# CLAP|name|audio in:out|midi in:out|controls in:out|flags|file|index|unique id
line=$(echo "$output" | grep '^CLAP|' | head -n 1)
[ -n "$line" ] || fail "the scanner did not accept the plug-in"
field() {
    echo "$line" | cut -d'|' -f"$1"
}
[ "$(field 2)" = Kestra ] || fail "name is \"$(field 2)\", expected Kestra"
[ "$(field 3)" = 2:2 ] || fail "audio in:out is $(field 3), expected 2:2"
[ "$(field 4)" = 1:0 ] || fail "midi in:out is $(field 4), expected one note input"
[ "$(field 5)" = 8:2 ] || fail "controls in:out is $(field 5), expected 8 inputs and the 2 read-only spares"
for flag in EXT GUI; do
    case ",$(field 6)," in
    *,"$flag",*) ;;
    *) fail "flags are $(field 6), expected $flag (EXT: state, GUI: an editor)" ;;
    esac
done
[ "$(field 7)" = "$module" ] || fail "file is $(field 7), expected $module"
[ "$(field 8)" = 0 ] || fail "index is $(field 8), expected 0 (the factory's only plug-in)"
echo "Qtractor accepts Kestra.clap"

#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# Ardour's own VST 3 scanner accepts the Linux bundle: it finds the class and caches its name,
# vendor, category, 2 inputs, 2 outputs and its MIDI input.
# usage: ardour-vst3-scan.sh SCANNER BUNDLE
set -eu
. "$(dirname "$0")/common.sh"
scanner=$1
bundle=$2
require_executable "$scanner" "Ardour's VST 3 scanner"
[ -d "$bundle" ] || fail "no bundle at $bundle"

make_scratch
export XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data"
ardour_lib=$(dirname "$scanner")
export LD_LIBRARY_PATH="$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

# Scan a copy whose module is older than the cache the scan writes.
copy="$scratch/Kestra.vst3"
cp -R "$bundle" "$copy"
touch -d '-2 seconds' "$copy/Contents/x86_64-linux/Kestra.so"

status=0
output=$("$scanner" -f -v "$copy" 2>&1) || status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "the scanner exited with $status"
echo "$output" | grep -q "Found Plugin: Kestra" || fail "the scanner did not accept the bundle"

cache=$(find "$XDG_CACHE_HOME" -name '*.v3i' | head -n 1)
[ -n "$cache" ] || fail "no cache file under $XDG_CACHE_HOME"
info=$(grep -o '<VST3Info [^>]*' "$cache")
attribute() {
    echo "$info" | grep -o " $1=\"[^\"]*\"" | sed 's/^[^"]*"//; s/"$//'
}
for expected in name=Kestra vendor=QNFS category=Fx uid=6B6573747261A5139C4E2D710F3A8B56 \
    n_inputs=2 n_outputs=2 n_aux_inputs=0 n_aux_outputs=0 n_midi_inputs=1 n_midi_outputs=0; do
    key=${expected%%=*}
    value=$(attribute "$key")
    [ "$value" = "${expected#*=}" ] || fail "cache says $key=\"$value\", expected ${expected#*=}"
done
echo "Ardour accepts Kestra.vst3"

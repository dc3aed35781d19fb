#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# Ardour's own VST scanner accepts the Linux module: it finds the plug-in and caches its name,
# vendor, 2 inputs, 2 outputs, MIDI input and its editor.
# usage: ardour-scan.sh SCANNER MODULE
set -eu
. "$(dirname "$0")/common.sh"
scanner=$1
module=$2
require_executable "$scanner" "Ardour's VST scanner"
[ -f "$module" ] || fail "no module at $module"

make_scratch
# Ardour keeps its cache and settings under the XDG folders: keep them out of $HOME.
export XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data"
# The scanner finds its own libraries only through LD_LIBRARY_PATH.
ardour_lib=$(dirname "$scanner")
export LD_LIBRARY_PATH="$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

# Scan a copy: Ardour ignores a cache written within the same second as the plug-in's mtime,
# so the copy is made two seconds older (the build output keeps its own time).
plugin="$scratch/Kestra.so"
cp "$module" "$plugin"
touch -d '-2 seconds' "$plugin"

status=0
output=$("$scanner" -f -v "$plugin" 2>&1) || status=$?
echo "$output"
# It exits 0 when it rejects a plug-in, and 1 only when the scan crashed.
[ "$status" -eq 0 ] || fail "the scanner exited with $status"
echo "$output" | grep -q "Found Plugin: .* Kestra" || fail "the scanner did not accept the plug-in"

# The cache is named after the SHA-1 of the plug-in's path, in a folder named like Ardour's own.
cache="$XDG_CACHE_HOME/$(basename "$ardour_lib")/vst/$(printf '%s' "$plugin" | sha1sum | cut -d' ' -f1)-x64.v2i"
[ -f "$cache" ] || fail "no cache file at $cache"
echo "cache $cache:"
cat "$cache"

info=$(grep -o '<VST2Info [^>]*' "$cache")
attribute() {
    echo "$info" | grep -o " $1=\"[^\"]*\"" | sed 's/^[^"]*"//; s/"$//'
}
# 1263752257 is the unique identifier 'KSTA'.
for expected in name=Kestra creator=QNFS id=1263752257 n_inputs=2 n_outputs=2 n_midi_inputs=1 \
    n_midi_outputs=0 is_instrument=0 can_process_replace=1 has_editor=1; do
    key=${expected%%=*}
    value=$(attribute "$key")
    [ "$value" = "${expected#*=}" ] || fail "cache says $key=\"$value\", expected ${expected#*=}"
done
echo "Ardour accepts Kestra.so"

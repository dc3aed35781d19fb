#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# lilv's own tools find Kestra.lv2 where hosts look (LV2_PATH): lv2ls lists its URI alone, and
# lv2info shows its fifteen ports with their symbols in order, its one required feature, the
# state interface, its X11 UI and its fifteen presets.
# usage: lv2-info.sh LV2LS LV2INFO BUNDLE URI
set -eu
. "$(dirname "$0")/common.sh"
lister=$1
informer=$2
bundle=$3
uri=$4
require_executable "$lister" lv2ls
require_executable "$informer" lv2info
[ -d "$bundle" ] || fail "no bundle at $bundle"

make_scratch
ln -s "$bundle" "$scratch/Kestra.lv2"
export LV2_PATH="$scratch"

listed=$("$lister")
echo "$listed"
[ "$listed" = "$uri" ] || fail "lv2ls lists \"$listed\", expected $uri alone"

info=$("$informer" "$uri" 2>&1)
echo "$info"
symbols=$(echo "$info" | sed -n 's/^[[:space:]]*Symbol:[[:space:]]*//p' | tr '\n' ' ')
expected="in_l in_r out_l out_r events mode pad spare1 position cutoff repeat reverse filter spare2 resonance "
[ "$symbols" = "$expected" ] || fail "port symbols are \"$symbols\", expected \"$expected\""
required=$(echo "$info" | sed -n 's/^[[:space:]]*Required Features:[[:space:]]*//p')
[ "$required" = "http://lv2plug.in/ns/ext/urid#map" ] ||
    fail "required features are \"$required\", expected urid:map alone"
echo "$info" | grep -q 'Extension Data:[[:space:]]*http://lv2plug.in/ns/ext/state#interface' ||
    fail "no state interface"
echo "$info" | grep -q 'Class:[[:space:]]*http://lv2plug.in/ns/extensions/ui#X11UI' ||
    fail "no X11 UI"
echo "$info" | grep -q 'Designation: http://lv2plug.in/ns/lv2core#control' ||
    fail "the event port is not the control port"
presets=$(echo "$info" | sed -n '/^[[:space:]]*Presets:/,/^[[:space:]]*Port 0:/p' |
    grep -cv -e 'Presets:' -e 'Port 0:' -e '^[[:space:]]*$')
[ "$presets" -eq 15 ] || fail "$presets presets, expected the 15 factory programs"
echo "$info" | grep -q 'Low-pass Beat' || fail "the preset \"Low-pass Beat\" is missing"
echo "lilv's tools find Kestra.lv2"

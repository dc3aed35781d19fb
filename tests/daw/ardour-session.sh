#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# Kestra in Ardour's headless Lua session: scanned by Ardour's own scanner, inserted on a stereo
# track fed with white noise, and exported twice. With the repeat switch on, the export repeats
# itself every slice (a quarter beat at Ardour's 120 beats per minute: 6000 samples at 48 kHz);
# with it off, the export is the noise, with no such repetition.
# Then the factory program "Low-pass Beat" is chosen from the insert's presets, which must return
# with the program's values (for VST 3, Ardour holds a lock of its own while it sets the program
# parameter). With FORMAT vst3, MODULE is the VST 3 bundle and SCANNER Ardour's VST 3 scanner;
# Ardour must then also show the ten parameters by their names (the two spares hidden). With
# FORMAT lv2, MODULE is the LV2 bundle (found through LV2_PATH, no scanner: pass - as SCANNER);
# the session with the switch on then also sets Position and Filter, saves, opens again and must
# find them.
# usage: ardour-session.sh ARDOUR_LUA SCANNER MODULE REPEAT_CHECK [FORMAT]
set -eu
. "$(dirname "$0")/../hosts/common.sh"
lua=$1
scanner=$2
module=$3
check=$4
format=${5:-vst2}
require_executable "$lua" "Ardour's Lua session (ardour7-lua)"
[ "$format" = lv2 ] || require_executable "$scanner" "Ardour's plug-in scanner"
[ -e "$module" ] || fail "no module at $module"

make_scratch
export XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data"
# The session only reads the scanner's cache, keyed by the module's absolute path; the copy is
# made older than its cache, which Ardour would otherwise take for stale.
mkdir "$scratch/vst"
if [ "$format" = lv2 ]; then
    cp -R "$module" "$scratch/vst/Kestra.lv2"
    export KESTRA_PLUGIN_TYPE=LV2 LV2_PATH="$scratch/vst" KESTRA_RELOAD=1 HOME="$scratch"
elif [ "$format" = vst3 ]; then
    plugin="$scratch/vst/Kestra.vst3"
    cp -R "$module" "$plugin"
    touch -d '-2 seconds' "$plugin/Contents/x86_64-linux/Kestra.so"
    export KESTRA_PLUGIN_TYPE=VST3 VST3_PATH="$scratch/vst"
else
    plugin="$scratch/vst/Kestra.so"
    cp "$module" "$plugin"
    touch -d '-2 seconds' "$plugin"
fi
if [ "$format" != lv2 ]; then
    LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -f "$plugin" >"$scratch/scan.log" 2>&1 ||
        fail "the scanner exited with $?"
    grep -q "Found Plugin" "$scratch/scan.log" || fail "Ardour's scanner did not accept Kestra"
fi

run_session() {
    mkdir -p "$scratch/export$1"
    KESTRA_SESSION_DIR="$scratch/session$1" KESTRA_EXPORT_DIR="$scratch/export$1" \
        KESTRA_REPEAT_SWITCH="$1" LXVST_PATH="$scratch/vst" \
        "$lua" "$(dirname "$0")/repeat-session.lua" >"$scratch/session$1.log" 2>&1 || {
        cat "$scratch/session$1.log"
        fail "the session with the switch at $1 exited with $?"
    }
    grep -q '^exported$' "$scratch/session$1.log" || {
        cat "$scratch/session$1.log"
        fail "the session with the switch at $1 did not export"
    }
}
run_session 1
unset KESTRA_RELOAD
run_session 0
if [ "$format" = lv2 ]; then
    for expected in "reloaded 3 0.25" "reloaded 7 2.0" "preset 3 0.33333334" "preset 5 0.0" \
        "preset 7 1.0"; do
        grep -q "^$expected" "$scratch/session1.log" || {
            cat "$scratch/session1.log"
            fail "the session does not show $expected"
        }
    done
fi
if [ "$format" = vst3 ]; then
    index=0
    for name in Mode Pad hidden Position Cutoff Repeat Reverse Filter hidden Resonance; do
        grep -q "^parameter $index $name\$" "$scratch/session1.log" || {
            cat "$scratch/session1.log"
            fail "Ardour does not show parameter $index as $name"
        }
        index=$((index + 1))
    done
fi
# A host that never returns from the choice is stopped after a minute. (The LV2 session above
# chose its preset already.)
if [ "$format" != lv2 ]; then
    status=0
    KESTRA_SESSION_DIR="$scratch/preset" KESTRA_PRESET="Low-pass Beat" LXVST_PATH="$scratch/vst" \
        timeout -k 5 60 "$lua" "$(dirname "$0")/preset-session.lua" >"$scratch/preset.log" 2>&1 ||
        status=$?
    if [ "$status" != 0 ]; then
        cat "$scratch/preset.log"
        fail "choosing a factory program in Ardour did not return (exit $status; 124: stopped)"
    fi
    # The program's cutoff and resonance, with its repeat switch off, as Ardour's controls show them.
    for line in "loaded Low-pass Beat" "value 5 0.000000" "value 4 0.550000" "value 9 0.700000"; do
        grep -q "^$line\$" "$scratch/preset.log" || {
            cat "$scratch/preset.log"
            fail "Ardour's session did not show \"$line\" after choosing the program"
        }
    done
fi
"$check" "$scratch/export1/kestra.wav" 6000 repeats
"$check" "$scratch/export0/kestra.wav" 6000 dry
echo "Ardour's export shows the repeat"

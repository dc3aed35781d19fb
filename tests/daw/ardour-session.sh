#!/bin/sh
# shellcheck source-path=SCRIPTDIR
# Kestra in Ardour's headless Lua session: scanned by Ardour's own scanner, inserted on a stereo
# track fed with white noise, and exported twice. With the repeat switch on, the export repeats
# itself every slice (a quarter beat at Ardour's 120 beats per minute: 6000 samples at 48 kHz);
# with it off, the export is the noise, with no such repetition.
# usage: ardour-session.sh ARDOUR_LUA SCANNER MODULE REPEAT_CHECK
set -eu
. "$(dirname "$0")/../hosts/common.sh"
lua=$1
scanner=$2
module=$3
check=$4
require_executable "$lua" "Ardour's Lua session (ardour7-lua)"
require_executable "$scanner" "Ardour's VST scanner"
[ -f "$module" ] || fail "no module at $module"

make_scratch
export XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data"
# The session only reads the scanner's cache, keyed by the module's absolute path; the copy is
# made older than its cache, which Ardour would otherwise take for stale.
mkdir "$scratch/vst"
plugin="$scratch/vst/Kestra.so"
cp "$module" "$plugin"
touch -d '-2 seconds' "$plugin"
LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -f "$plugin" >"$scratch/scan.log" 2>&1 ||
    fail "the scanner exited with $?"
grep -q "Found Plugin" "$scratch/scan.log" || fail "Ardour's scanner did not accept Kestra"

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
run_session 0
"$check" "$scratch/export1/kestra.wav" 6000 repeats
"$check" "$scratch/export0/kestra.wav" 6000 dry
echo "Ardour's export shows the repeat"

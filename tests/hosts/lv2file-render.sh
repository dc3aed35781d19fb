#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# lv2file (Debian's lv2file) renders a stereo noise file through Kestra.lv2 with its default
# controls: no repeat sounds, so the output equals the input sample for sample. (A repeat the
# switch starts at the first sample would repeat silence: the repeat is checked by the LV2 suite
# and by Ardour's session.) Also renders at other block sizes, and with a preset whose repeat is
# on, which must not equal the input.
# usage: lv2file-render.sh LV2FILE SOX BUNDLE URI
set -eu
. "$(dirname "$0")/common.sh"
renderer=$1
sox_tool=$2
bundle=$3
uri=$4
require_executable "$renderer" lv2file
require_executable "$sox_tool" sox
[ -d "$bundle" ] || fail "no bundle at $bundle"

make_scratch
ln -s "$bundle" "$scratch/Kestra.lv2"
export LV2_PATH="$scratch" HOME="$scratch" XDG_CONFIG_HOME="$scratch/config"
"$sox_tool" -n -r 48000 -c 2 -b 32 -e floating-point "$scratch/noise.wav" \
    synth 3 whitenoise vol 0.5 ||
    fail "sox could not make the noise file"
"$sox_tool" "$scratch/noise.wav" -t f32 "$scratch/noise.f32"

samples_of() {
    "$sox_tool" "$1" -t f32 "$2"
}

for block in 512 1 4096; do
    "$renderer" -i "$scratch/noise.wav" -o "$scratch/out-$block.wav" -b "$block" "$uri" ||
        fail "lv2file failed at block size $block"
    samples_of "$scratch/out-$block.wav" "$scratch/out-$block.f32"
    cmp "$scratch/noise.f32" "$scratch/out-$block.f32" ||
        fail "with default controls the output differs from the input (block size $block)"
done

# A factory preset leaves the repeat switch off, so it never silences a track: the output is the
# input. With the switch turned on as well, from the second slice on the output repeats what was
# captured, so it is not the input.
"$renderer" -i "$scratch/noise.wav" -o "$scratch/preset.wav" -P "One Beat Repeat" "$uri" ||
    fail "lv2file failed with a preset"
samples_of "$scratch/preset.wav" "$scratch/preset.f32"
cmp -s "$scratch/noise.f32" "$scratch/preset.f32" ||
    fail "the One Beat Repeat preset alone changed the output"
"$renderer" -i "$scratch/noise.wav" -o "$scratch/repeat.wav" -P "One Beat Repeat" -p repeat:1 \
    "$uri" || fail "lv2file failed with a preset and the switch on"
samples_of "$scratch/repeat.wav" "$scratch/repeat.f32"
if cmp -s "$scratch/noise.f32" "$scratch/repeat.f32"; then
    fail "with the One Beat Repeat preset and the switch on the output equals the input"
fi
echo "lv2file renders through Kestra.lv2"

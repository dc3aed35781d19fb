#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# Kestra.lv2's UI in jalv (jalv.gtk3, on suil), on a private X display and a private JACK dummy
# server: jalv finds the bundle through LV2_PATH, embeds the X11 UI, and the editor's window
# shows, pixel for pixel, the editor's own picture of the Default skin (kestra-render
# --check-skin). The screenshot is left as jalv-editor.png in PICTURE_DIR when one is given.
# usage: jalv-editor.sh JALV JACKD XVFB KESTRA_RENDER BUNDLE URI [PICTURE_DIR]
set -eu
. "$(dirname "$0")/../hosts/common.sh"
jalv=$1
jackd_tool=$2
xvfb=$3
render=$4
bundle=$5
uri=$6
pictures=${7:-}
require_executable "$jalv" jalv.gtk3
require_executable "$jackd_tool" jackd
require_executable "$xvfb" Xvfb
for tool in /usr/bin/import /usr/bin/compare /usr/bin/convert /usr/bin/xwininfo; do
    require_executable "$tool" "$(basename "$tool") (ImageMagick, x11-utils)"
done
[ -d "$bundle" ] || fail "no bundle at $bundle"

make_scratch
pids=""
stop_all() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $pids; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap stop_all EXIT
mkdir "$scratch/lv2"
cp -R "$bundle" "$scratch/lv2/Kestra.lv2"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" LV2_PATH="$scratch/lv2"

mkfifo "$scratch/display"
"$xvfb" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" \
    2>"$scratch/xvfb.log" &
pids="$!"
read -r number <"$scratch/display"
[ -n "$number" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=":$number"

server="kestra-test-$$"
"$jackd_tool" -n "$server" -d dummy -r 48000 -p 1024 >"$scratch/jack.log" 2>&1 &
pids="$! $pids"
export JACK_DEFAULT_SERVER="$server"
sleep 1
"$jalv" "$uri" >"$scratch/jalv.log" 2>&1 &
pids="$! $pids"

# The editor's window: the deepest window inside jalv's top-level window titled Kestra.
editor=""
tries=0
while [ -z "$editor" ] && [ "$tries" -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
    editor=$(/usr/bin/xwininfo -root -tree 2>/dev/null | awk '
        /^     0x[0-9a-f]+ "Kestra"/ { inside = 1; next }
        /^     0x/ { inside = 0 }
        inside && match($0, /^ +0x[0-9a-f]+/) {
            depth = index($0, "0x")
            if (depth > best) { best = depth; id = $1 }
        }
        END { if (best > 0) print id }')
done
[ -n "$editor" ] || fail "jalv showed no editor: $(cat "$scratch/jalv.log")"

XDG_CONFIG_HOME="$scratch/render-config" "$render" -q -y \
    --check-skin "$bundle/KestraSkins/Default" --snapshot "$scratch/own.png" ||
    fail "kestra-render could not picture the Default skin"

# The window may not be viewable yet, or not drawn, on a loaded machine: look again every half
# second, for up to 15 s, until its picture is the editor's own.
differing="no screenshot of $editor"
tries=0
while [ "$differing" != 0 ] && [ "$tries" -lt 30 ]; do
    sleep 0.5
    tries=$((tries + 1))
    /usr/bin/import -window "$editor" "$scratch/window.png" 2>"$scratch/import.log" || continue
    /usr/bin/convert "$scratch/window.png" -crop 400x275+0+0 +repage "$scratch/jalv-editor.png"
    differing=$(/usr/bin/compare -metric AE "$scratch/own.png" "$scratch/jalv-editor.png" \
        "$scratch/difference.png" 2>&1) || true
done
if [ -n "$pictures" ] && [ -f "$scratch/jalv-editor.png" ]; then
    mkdir -p "$pictures"
    cp "$scratch/jalv-editor.png" "$pictures/jalv-editor.png"
fi
echo "pixels that differ from the editor's own picture: $differing"
[ "$differing" = 0 ] || fail "jalv's editor differs from the editor's own picture ($(cat "$scratch/import.log"))"
echo "jalv shows the editor"

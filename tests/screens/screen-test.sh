#!/bin/sh
# SPDX-License-Identifier: MIT
# Opens the plug-in's editor in a real window on a private X server, takes a screenshot of the
# whole screen with ImageMagick's import and checks it against the skin.
#
#   screen-test.sh MODE OUT_DIR SKINS_DIR PLUGIN HOST CHECKER [pressed]
#
# MODE is x11 (native programs) or wine (Windows programs, run under Wine). The screenshot and a
# crop of the editor's window are written to OUT_DIR as editor-MODE.png and
# editor-MODE-window.png. With "pressed" the host holds the left button down on the XY pad (of
# slot 1 in the layout), a quarter of the way in from its top-left corner, and the files are
# editor-MODE-pressed.png and editor-MODE-pressed-window.png.
set -eu

if [ -z "${KESTRA_SCREEN_ON_XVFB:-}" ]; then
    KESTRA_SCREEN_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

mode=$1 out=$2 skins=$3 plugin=$4 host=$5 checker=$6
press=""
name=editor-$mode
if [ "${7:-}" = pressed ]; then
    pad=$(awk '$1 == 1 && $3 == "XYPad" { print $5, $6 }' "$skins/param.txt")
    [ -n "$pad" ] || { echo "FAIL no XY pad in slot 1 of $skins/param.txt"; exit 1; }
    set -- $pad
    press="$(($1 + 49)) $(($2 + 49))"
    name=$name-pressed
fi
mkdir -p "$out"
work=$(mktemp -d)
shot=$out/$name.png
window=$out/$name-window.png
rm -f "$shot" "$window"

case $mode in
wine)
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export WINEPREFIX="${KESTRA_SCREEN_WINEPREFIX:-$out/wineprefix}"
    # A wineserver left from a run without this display would swallow our windows.
    wineserver -w 2>/dev/null || true
    run() { wine "$@"; }
    native() { winepath -w "$1" 2>/dev/null; }
    ;;
*)
    export XDG_CONFIG_HOME="$work/config"
    run() { "$@"; }
    native() { printf '%s\n' "$1"; }
    ;;
esac

finish() {
    touch "$work/stop"
    [ "$mode" = wine ] && wineserver -w 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

# $press is two numbers or nothing: split on purpose.
# shellcheck disable=SC2086
run "$host" "$(native "$plugin")" "$(native "$work/ready")" "$(native "$work/stop")" $press &
pid=$!
waited=0
while [ ! -s "$work/ready" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "FAIL the host ended before the editor was shown"
        exit 1
    fi
    waited=$((waited + 1))
    if [ "$waited" -gt 900 ]; then
        echo "FAIL the editor was not shown within three minutes"
        exit 1
    fi
    sleep 0.2
done
read -r x y width height < "$work/ready"
/usr/bin/import -window root "$shot"
touch "$work/stop"
wait "$pid" || { echo "FAIL the host failed"; exit 1; }
/usr/bin/convert "$shot" -crop "${width}x${height}+${x}+${y}" +repage "$window"
echo "editor window at ($x, $y), ${width} x ${height}; screenshot $shot"
# shellcheck disable=SC2086
run "$checker" "$(native "$shot")" "$x" "$y" "$width" "$height" "$(native "$skins")" Default $press

#!/bin/sh
# Opens the plug-in's editor in a real window on a private X server, takes a screenshot of the
# whole screen with ImageMagick's import and checks it against the skin.
#
#   screen-test.sh MODE OUT_DIR SKINS_DIR PLUGIN HOST CHECKER
#
# MODE is x11 (native programs) or wine (Windows programs, run under Wine). The screenshot and a
# crop of the editor's window are written to OUT_DIR as editor-MODE.png and
# editor-MODE-window.png.
set -eu

if [ -z "${KESTRA_SCREEN_ON_XVFB:-}" ]; then
    KESTRA_SCREEN_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

mode=$1 out=$2 skins=$3 plugin=$4 host=$5 checker=$6
mkdir -p "$out"
work=$(mktemp -d)
shot=$out/editor-$mode.png
rm -f "$shot" "$out/editor-$mode-window.png"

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

run "$host" "$(native "$plugin")" "$(native "$work/ready")" "$(native "$work/stop")" &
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
/usr/bin/convert "$shot" -crop "${width}x${height}+${x}+${y}" +repage "$out/editor-$mode-window.png"
echo "editor window at ($x, $y), ${width} x ${height}; screenshot $shot"
run "$checker" "$(native "$shot")" "$x" "$y" "$width" "$height" "$(native "$skins")" Default

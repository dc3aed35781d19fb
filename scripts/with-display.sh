#!/bin/sh
# Runs a command with a virtual X display (Xvfb), for the Windows tests under Wine.
# Every Wine program of the run then shares one wineserver that has a display: a program that
# needs windows would get none if it joined a wineserver started without one. The wineserver is
# waited for before the display goes away.
# usage: with-display.sh COMMAND...
set -u
if [ -z "${KESTRA_XVFB_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" env KESTRA_XVFB_DISPLAY=1 sh "$0" "$@"
fi
"$@"
status=$?
wineserver -w
exit $status

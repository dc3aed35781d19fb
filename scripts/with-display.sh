#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a command on a private virtual X display (Xvfb), for the Windows tests under Wine.
# Every Wine program of the run then shares one wineserver that has a display: a program that
# needs windows would get none if it joined a wineserver started without one. The server picks
# a free display number itself (-displayfd), so runs started at the same time never share one;
# -noreset keeps it up between clients. The wineserver is waited for before the display goes.
# usage: with-display.sh COMMAND...
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestra-display.XXXXXX") || exit 1
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" \
    2>"$scratch/xvfb.log" &
server=$!
read -r number <"$scratch/display"
if [ -z "$number" ]; then
    cat "$scratch/xvfb.log" >&2
    rm -rf "$scratch"
    exit 1
fi
DISPLAY=:$number "$@"
status=$?
DISPLAY=:$number wineserver -w
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$scratch"
exit $status

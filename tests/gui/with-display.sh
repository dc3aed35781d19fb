#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs its arguments on the current X display, or on a private Xvfb server when there is none.
# The server picks a free display number itself (-displayfd), so test runs started at the same
# time never share or steal each other's server (xvfb-run -a can pick the same number twice).
# -noreset: the server would otherwise reset whenever its last client leaves, refusing the
# connections that arrive meanwhile.
if [ -n "$DISPLAY" ]; then
    exec "$@"
fi
dir=$(mktemp -d) || exit 1
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
read -r number <"$dir/display"
if [ -z "$number" ]; then
    cat "$dir/xvfb.log" >&2
    rm -rf "$dir"
    exit 1
fi
DISPLAY=:$number "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status

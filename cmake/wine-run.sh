#!/bin/sh
# Runs a cross-built Windows program under Wine in a prefix kept inside the build tree.
: "${WINEPREFIX:=${KESTRA_WINEPREFIX:-$PWD/wineprefix}}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exec wine "$@"

#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a cross-built Windows program under Wine in a prefix kept inside the build tree.
# usage: wine-run.sh ARCH PROGRAM [ARGS...], ARCH being the prefix kind (win32 or win64): Wine
# refuses a prefix of the other kind instead of running the program in it.
WINEARCH=$1
shift
: "${WINEPREFIX:=${KESTRA_WINEPREFIX:-$PWD/wineprefix}}"
export WINEARCH WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exec wine "$@"

#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# A module needs none of the given shared libraries (the DSP module of Kestra.lv2 links no
# toolkit: no X11, xcb, cairo, pixman or fontconfig).
# usage: check-shared-libraries.sh READELF MODULE FORBIDDEN_PREFIX...
set -eu
. "$(dirname "$0")/common.sh"
readelf_tool=$1
module=$2
shift 2
require_executable "$readelf_tool" readelf
[ -f "$module" ] || fail "no module at $module"

needed=$("$readelf_tool" -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "$module needs:"
echo "$needed"
[ -n "$needed" ] || fail "readelf listed no needed libraries"
for forbidden in "$@"; do
    if echo "$needed" | grep -q "^$forbidden"; then
        fail "$module needs $forbidden"
    fi
done

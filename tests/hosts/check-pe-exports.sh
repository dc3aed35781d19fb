#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# The Windows DLL exports exactly the entry points given and imports only DLLs that ship with
# Windows: the C++ and thread runtimes are linked in statically, so a user needs no extra DLL
# beside it.
# usage: check-pe-exports.sh OBJDUMP DLL EXPORT...
set -eu
. "$(dirname "$0")/common.sh"
objdump_tool=$1
dll=$2
shift 2
expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
require_executable "$objdump_tool" "mingw-w64 objdump"
[ -f "$dll" ] || fail "no DLL at $dll"

headers=$("$objdump_tool" -p "$dll")

# The names follow the "[Ordinal/Name Pointer] Table" heading, one "[   n] name" line each.
exports=$(echo "$headers" |
    awk '/^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
         inside && /^[[:space:]]*\[ *[0-9]+\]/ { print $NF; next }
         inside { inside = 0 }')
exports=$(echo "$exports" | sort | tr '\n' ' ')
echo "exported by $dll: $exports"
[ "$exports" = "$expected" ] || fail "expected exactly these exports: $expected"

imports=$(echo "$headers" | awk '/DLL Name:/ { print $3 }')
echo "imported DLLs:" "$(echo "$imports" | tr '\n' ' ')"
[ -n "$imports" ] || fail "no import table found"
# Windows system DLLs the plug-in may use; anything else would have to be shipped beside it.
system_dlls=" kernel32.dll user32.dll gdi32.dll advapi32.dll msimg32.dll msvcrt.dll ole32.dll \
oleaut32.dll shell32.dll comctl32.dll comdlg32.dll winmm.dll "
for dll_name in $imports; do
    lower=$(echo "$dll_name" | tr '[:upper:]' '[:lower:]')
    case "$system_dlls" in
    *" $lower "*) ;;
    *) fail "imports $dll_name, which is not a Windows system DLL" ;;
    esac
done

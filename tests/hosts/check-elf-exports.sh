#!/bin/sh
# shellcheck source-path=SCRIPTDIR
# The Linux module exports exactly the entry points hosts look for, and nothing else: by
# default the VST 2 ones (VSTPluginMain and main), else the NAMES given.
# usage: check-elf-exports.sh NM MODULE [NAMES...]
set -eu
. "$(dirname "$0")/common.sh"
nm_tool=$1
module=$2
shift 2
names=${*:-VSTPluginMain main}
require_executable "$nm_tool" nm
[ -f "$module" ] || fail "no module at $module"

exports=$("$nm_tool" -D --defined-only "$module" | awk '{ print $NF }' | sort)
echo "exported by $module:"
echo "$exports"
# shellcheck disable=SC2086 # the names are words
expected=$(printf '%s\n' $names | sort)
[ "$exports" = "$expected" ] || fail "expected exactly $names"

# Every name is a function in the text section.
for name in $names; do
    "$nm_tool" -D --defined-only "$module" | grep -Eq "^[0-9a-f]+ T $name\$" ||
        fail "$name is not a text symbol"
done

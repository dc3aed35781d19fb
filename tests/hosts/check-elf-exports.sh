#!/bin/sh
# shellcheck source-path=SCRIPTDIR
# The Linux module exports exactly the two entry points hosts look for, and nothing else.
# usage: check-elf-exports.sh NM MODULE
set -eu
. "$(dirname "$0")/common.sh"
nm_tool=$1
module=$2
require_executable "$nm_tool" nm
[ -f "$module" ] || fail "no module at $module"

exports=$("$nm_tool" -D --defined-only "$module" | awk '{ print $NF }' | sort)
echo "exported by $module:"
echo "$exports"
expected=$(printf 'VSTPluginMain\nmain\n' | sort)
[ "$exports" = "$expected" ] || fail "expected exactly VSTPluginMain and main"

# Both names are functions in the text section.
for name in VSTPluginMain main; do
    "$nm_tool" -D --defined-only "$module" | grep -Eq "^[0-9a-f]+ T $name\$" ||
        fail "$name is not a text symbol"
done

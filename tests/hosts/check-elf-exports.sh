#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# A Linux module exports exactly the entry points its hosts look for, and nothing else: by
# default the VST 2 module's two functions; a CLAP module gives its one data symbol.
# usage: check-elf-exports.sh NM MODULE [NAME=NM-TYPE...]   (default: VSTPluginMain=T main=T)
set -eu
. "$(dirname "$0")/common.sh"
nm_tool=$1
module=$2
shift 2
[ "$#" -gt 0 ] || set -- VSTPluginMain=T main=T
require_executable "$nm_tool" nm
[ -f "$module" ] || fail "no module at $module"

exports=$("$nm_tool" -D --defined-only "$module" | awk '{ print $NF }' | sort)
echo "exported by $module:"
echo "$exports"
expected=$(for entry in "$@"; do echo "${entry%=*}"; done | sort)
[ "$exports" = "$expected" ] || fail "expected exactly: $(echo "$expected" | tr '\n' ' ')"

for entry in "$@"; do
    name=${entry%=*}
    kind=${entry#*=}
    "$nm_tool" -D --defined-only "$module" | grep -Eq "^[0-9a-f]+ $kind $name\$" ||
        fail "$name is not of symbol type $kind"
done

#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# cmake --install puts the built plug-in module, unchanged, into the configured VST folder.
# Installs into a staging root (DESTDIR) so the real folder is left alone.
# usage: check-install.sh CMAKE BUILD_DIR INSTALL_DIR MODULE
set -eu
. "$(dirname "$0")/common.sh"
cmake_tool=$1
build_dir=$2
install_dir=$3
module=$4
[ -f "$module" ] || fail "no module at $module"

make_scratch
DESTDIR="$scratch/root" "$cmake_tool" --install "$build_dir" || fail "cmake --install failed"
find "$scratch/root" -type f | sed "s|^$scratch/root||"

installed="$scratch/root$install_dir/$(basename "$module")"
[ -f "$installed" ] || fail "$(basename "$module") is not in $install_dir"
cmp "$module" "$installed" || fail "the installed module differs from the built one"

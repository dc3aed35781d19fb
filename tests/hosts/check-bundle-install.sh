#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# cmake --install puts a bundle (VST 3, LV2), unchanged, into its configured folder: its modules
# and the skins where the bundle keeps them (VST 3: in its resources). Installs into a staging
# root (DESTDIR).
# usage: check-bundle-install.sh CMAKE BUILD_DIR INSTALL_DIR BUNDLE [SKINS_FOLDER_IN_BUNDLE]
set -eu
. "$(dirname "$0")/common.sh"
cmake_tool=$1
build_dir=$2
install_dir=$3
bundle=$4
skins=${5:-Contents/Resources/KestraSkins}
[ -d "$bundle" ] || fail "no bundle at $bundle"

make_scratch
DESTDIR="$scratch/root" "$cmake_tool" --install "$build_dir" >/dev/null ||
    fail "cmake --install failed"
installed="$scratch/root$install_dir/$(basename "$bundle")"
[ -d "$installed" ] || fail "$(basename "$bundle") is not in $install_dir"
(cd "$bundle" && find . -type f | sort) >"$scratch/built.txt"
(cd "$installed" && find . -type f | sort) >"$scratch/installed.txt"
cat "$scratch/installed.txt"
cmp "$scratch/built.txt" "$scratch/installed.txt" || fail "the installed bundle has other files"
grep -q "^./$skins/param.txt\$" "$scratch/installed.txt" ||
    fail "no skins in the installed bundle"
while read -r file; do
    cmp "$bundle/$file" "$installed/$file" || fail "$file differs from the built one"
done <"$scratch/built.txt"
echo "the bundle installs into $install_dir"

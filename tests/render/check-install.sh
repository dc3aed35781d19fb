#!/bin/sh
# SPDX-License-Identifier: MIT
# cmake --install puts kestra-render into ~/.local/bin, or under the prefix given, and the
# installed program runs. Installs into a staging root (DESTDIR), leaving the real folders alone.
# usage: check-install.sh CMAKE BUILD_DIR
set -eu
cmake_tool=$1
build_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "check-install: $*" >&2
    exit 1
}

DESTDIR="$scratch/home" "$cmake_tool" --install "$build_dir" >/dev/null ||
    fail "cmake --install failed"
program="$scratch/home$HOME/.local/bin/kestra-render"
[ -x "$program" ] || fail "kestra-render is not in ~/.local/bin"
"$program" --version | grep -qx "kestra-render [0-9.]*" || fail "the installed program does not run"

DESTDIR="$scratch/prefix" "$cmake_tool" --install "$build_dir" --prefix /opt/kestra >/dev/null ||
    fail "cmake --install --prefix failed"
[ -x "$scratch/prefix/opt/kestra/bin/kestra-render" ] || fail "kestra-render is not in PREFIX/bin"
[ ! -e "$scratch/prefix$HOME/.local/bin/kestra-render" ] || fail "a prefix still installs into ~/.local/bin"
echo "kestra-render installs into ~/.local/bin and PREFIX/bin"

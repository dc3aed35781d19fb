#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# Installs what is missing, builds Kestra (Linux plug-in and tools), and runs the main job:
# kestra-render's built-in demo, which writes kestra-demo.wav and kestra-demo.png here.
set -eu
. "$(dirname "$0")/common.sh"
cd "$repo_root"

sh "$repo_root/scripts/install-deps.sh"
configure_and_build linux

# Installing puts Kestra.so and KestraSkins into the VST folder (~/.vst). A first instance, before
# its skin setting exists, reads its layout and skin from there, so the demo's menus and pad
# work on a fresh machine too.
as_user cmake --install "$repo_root/build/linux"

module="$repo_root/build/linux/plugin/Kestra.so"
as_user "$repo_root/build/linux/bin/kestra-render"
echo "The plug-in is $module (installed into the VST folder too); the demo is in $repo_root"

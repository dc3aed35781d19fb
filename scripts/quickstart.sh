#!/bin/sh
# shellcheck source-path=SCRIPTDIR
# Installs what is missing, builds Kestra (Linux plug-in and tools), and runs the main job:
# kestra-render's built-in demo, which writes kestra-demo.wav and kestra-demo.png here.
# Until the renderer is part of the build, it prints the plug-in's identity instead, read
# through the plug-in's entry point exactly as a host reads it.
set -eu
. "$(dirname "$0")/common.sh"
cd "$repo_root"

sh "$repo_root/scripts/install-deps.sh"
configure_and_build linux

module="$repo_root/build/linux/plugin/Kestra.so"
renderer=""
for candidate in "$repo_root/build/linux/bin/kestra-render" "$repo_root/build/linux/host/kestra-render"; do
    [ -x "$candidate" ] && renderer=$candidate && break
done
if [ -n "$renderer" ]; then
    as_user "$renderer"
    echo "Kestra.so is in $module; the demo is in $repo_root/kestra-demo.wav and kestra-demo.png"
else
    as_user "$repo_root/build/linux/host/kestra-info" "$module"
    echo "Kestra.so is in $module"
fi

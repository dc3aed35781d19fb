#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR/../hosts
# kestra-render on a really full disk: a 1 MB tmpfs, mounted in a private mount namespace (root
# only; skipped otherwise) and filled but for 16 KB. Every output type fails whole: exit code 1,
# a message naming the cause, the old file kept and no temporary file left.
#   check-full-disk.sh KESTRA_RENDER PLUGIN
set -eu
. "$(dirname "$0")/../hosts/common.sh"
render=$1 plugin=$2
if [ "$(id -u)" != 0 ] || ! unshare --mount --propagation private true 2>/dev/null; then
    echo "SKIP: mounting a tmpfs needs root and mount namespaces"
    exit 77
fi
make_scratch
mkdir "$scratch/disk" "$scratch/config"
XDG_CONFIG_HOME="$scratch/config" "$render" --plugin "$plugin" -q --out "$scratch/in.wav"

cat >"$scratch/full-disk.sh" <<'STEPS'
set -u
mount -t tmpfs -o size=1m tmpfs "$DISK" || exit 3
cd "$DISK"
head -c $((1024 * 1024 - 16 * 1024)) /dev/zero >filler 2>/dev/null
render="$RENDER --plugin $PLUGIN -q -y"
check() {
    output=$1 cause=$2
    shift 2
    printf old >"$output"
    $render "$@" >"$SCRATCH/err" 2>&1 && { echo "FAIL $output: written on a full disk"; return; }
    grep -q "$cause" "$SCRATCH/err" || { echo "FAIL $output: $(cat "$SCRATCH/err")"; return; }
    [ "$(cat "$output")" = old ] || { echo "FAIL $output: the old file was not kept"; return; }
    rm "$output"
    [ "$(ls -A)" = filler ] || { echo "FAIL $output: left $(ls -A | tr '\n' ' ')"; return; }
    echo "ok $output: $(cat "$SCRATCH/err")"
}
for type in wav aiff flac ogg caf w64 rf64 au mp3; do
    check "out.$type" "cannot write out.$type: no space left on device" "$SCRATCH/in.wav" "out.$type"
done
check bank.fxb "cannot write bank.fxb: no space left on device" --save-bank bank.fxb
check demo.wav "cannot write demo.wav: no space left on device" --out demo.wav
printf old >stdout.flac
if $render "$SCRATCH/in.wav" - --type flac >stdout.flac 2>"$SCRATCH/err"; then
    echo "FAIL standard output: written on a full disk"
elif grep -q "cannot write standard output: no space left on device" "$SCRATCH/err"; then
    echo "ok standard output: $(cat "$SCRATCH/err")"
else
    echo "FAIL standard output: $(cat "$SCRATCH/err")"
fi
STEPS
DISK="$scratch/disk" SCRATCH="$scratch" RENDER="$render" PLUGIN="$plugin" \
    XDG_CONFIG_HOME="$scratch/config" \
    unshare --mount --propagation private sh "$scratch/full-disk.sh" >"$scratch/log" 2>&1 ||
    { cat "$scratch/log"; fail "the tmpfs could not be mounted"; }
cat "$scratch/log"
if grep -q '^FAIL' "$scratch/log"; then
    fail "an output was not failed whole on a full disk"
fi
echo "every output type fails whole on a full tmpfs"

#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR/../hosts
# The Linux package as a new user meets it: unpacked by another user (nobody, when this runs as
# root) with a fresh, empty home, then every command its README gives, in order, as written
# (the README's commands are its lines indented by exactly four spaces). Then checks what they
# made: the installed plug-ins and program, the demo's files, the skin check's picture.
#   check-new-user.sh ARCHIVE
set -eu
. "$(dirname "$0")/../hosts/common.sh"
archive=$1
[ -f "$archive" ] || fail "no package at $archive"
make_scratch
chmod 755 "$scratch"
mkdir "$scratch/user"
cp "$archive" "$scratch/user/"
package=$(basename "$archive")

# The steps the user takes, as a script the user runs.
cat >"$scratch/new-user.sh" <<'STEPS'
set -eu
cd "$WORK"
mkdir -p "$HOME"
tar xzf "$PACKAGE"
cd "${PACKAGE%.tar.gz}"
sed -n 's/^    \([^ ]\)/\1/p' README >"$WORK/commands"
[ -s "$WORK/commands" ] || { echo "the README gives no commands"; exit 1; }
while IFS= read -r command; do
    echo "\$ $command"
    sh -e -c "$command" || { echo "FAILED: $command"; exit 1; }
done <"$WORK/commands"
STEPS

user_run="env"
if [ "$(id -u)" = 0 ]; then
    chown -R 65534:65534 "$scratch/user"
    user_run="setpriv --reuid=65534 --regid=65534 --clear-groups env"
fi
home="$scratch/user/home"
# shellcheck disable=SC2086
$user_run -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 WORK="$scratch/user" \
    PACKAGE="$package" sh "$scratch/new-user.sh" >"$scratch/log" 2>&1 || {
    cat "$scratch/log"
    fail "a command of the package's README failed for a new user"
}
cat "$scratch/log"

folder="$scratch/user/${package%.tar.gz}"
for installed in .vst/Kestra.so .vst/KestraSkins/param.txt .clap/Kestra.clap \
    .vst3/Kestra.vst3/Contents/Resources/KestraSkins/param.txt .local/bin/kestra-render; do
    [ -e "$home/$installed" ] || fail "the README's commands did not install ~/$installed"
done
for made in kestra-demo.wav kestra-demo.png skin-check.png; do
    [ -s "$folder/$made" ] || fail "the README's commands did not make $made"
done
[ "$(grep -c '^Name: *Kestra$' "$scratch/log")" -ge 2 ] ||
    fail "--info, installed and in the package folder, did not describe Kestra"
echo "a new user ($(if [ "$(id -u)" = 0 ]; then echo nobody; else id -un; fi), fresh home) ran every command of the README"

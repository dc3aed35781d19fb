#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR/../hosts
# Runs every shell command shown in README.md, docs/manual.md and docs/skins.md, as written, in a
# scratch home, and fails on any that does not work.
#   check-doc-commands.sh SOURCE_DIR BUILD_DIR PACKAGE
#
# The rule: a fenced code block whose info string is `sh` holds commands, and they run. An info
# string `sh root` (needs root: sudo, su, apt) or `sh build` (builds or installs from the source
# tree, which the suite's own build and the render_install test do) marks commands this test
# lists but does not run; any other word after `sh` fails the test, so a typo hides nothing.
# Other blocks (`text`, none) are not commands.
#
# README.md runs in a folder where build/linux is this build, with its kestra-render on the PATH.
# The manual and then the skin guide run as a new user would: a fresh home, the release package
# in the current folder, ~/.local/bin on the PATH. The audio, MIDI and bank files the examples
# name (loop.wav, vocal.flac, take.wav, repeats.mid, live.fxb) stand for the user's own and are
# made here first, by this build's kestra-render.
set -eu
. "$(dirname "$0")/../hosts/common.sh"
source_dir=$1 build_dir=$2 package=$3
[ -f "$package" ] || fail "no package at $package"
make_scratch

# commands_of DOCUMENT: the runnable blocks' lines; the blocks not run are listed.
commands_of() {
    awk -v doc="$1" '
        /^```/ {
            if (inside) { inside = 0; next }
            inside = 1
            split(substr($0, 4), words, " ")
            runs = words[1] == "sh" && words[2] == ""
            listed = words[1] == "sh" && words[2] != ""
            if (listed && words[2] != "root" && words[2] != "build") {
                print doc ":" NR ": unknown mark \"" words[2] "\" (sh, sh root or sh build)" > "/dev/stderr"
                exit 3
            }
            if (listed) print doc ":" NR ": not run (sh " words[2] "):" > "/dev/stderr"
            next
        }
        inside && runs { print }
        inside && listed { print "    " $0 > "/dev/stderr" }
    ' "$source_dir/$1"
}

# The files the examples name, in folder $1.
make_example_files() {
    (
        cd "$1"
        render="$build_dir/bin/kestra-render --plugin $build_dir/plugin/Kestra.so -q"
        XDG_CONFIG_HOME="$scratch/fixture-config" HOME="$scratch/fixture-home"
        export XDG_CONFIG_HOME HOME
        $render --out loop.wav
        rm loop.png
        $render loop.wav vocal.flac
        cp loop.wav take.wav
        $render --save-bank live.fxb
        # A Standard MIDI File, 480 ticks a beat: note 50 held for the second beat.
        printf 'MThd\000\000\000\006\000\000\000\001\001\340' >repeats.mid
        printf 'MTrk\000\000\000\016\203\140\220\062\177\203\140\200\062\000\000\377\057\000' \
            >>repeats.mid
    )
}

# run_document DOCUMENT FOLDER HOME PATH: the document's commands as one shell script, traced.
run_document() {
    commands_of "$1" >"$scratch/commands" || fail "cannot read the commands of $1"
    [ -s "$scratch/commands" ] || fail "$1 shows no command that runs"
    echo "== $1"
    (cd "$2" && env -i HOME="$3" PATH="$4" LANG=C.UTF-8 sh -ex "$scratch/commands") \
        >"$scratch/log" 2>&1 || {
        cat "$scratch/log"
        fail "a command of $1 does not work as written (the last one traced above)"
    }
    grep '^+ ' "$scratch/log" || true
}

readme="$scratch/readme"
mkdir -p "$readme/build" "$scratch/readme-home"
ln -s "$build_dir" "$readme/build/linux"
make_example_files "$readme"
run_document README.md "$readme" "$scratch/readme-home" "$build_dir/bin:/usr/local/bin:/usr/bin:/bin"

user="$scratch/user"
home="$scratch/user-home"
mkdir -p "$user" "$home"
cp "$package" "$user/"
make_example_files "$user"
user_path="$home/.local/bin:/usr/local/bin:/usr/bin:/bin"
run_document docs/manual.md "$user" "$home" "$user_path"
run_document docs/skins.md "$user" "$home" "$user_path"
# The manual names the three packages by the file names the builds give them.
version=$(basename "$package" | sed -n 's/^Kestra-\(.*\)-linux-.*\.tar\.gz$/\1/p')
[ -n "$version" ] || fail "cannot read the version from $package"
for name in "$(basename "$package")" "Kestra-$version-win32.zip" "Kestra-$version-win64.zip"; do
    grep -qF "\`$name\`" "$source_dir/docs/manual.md" || fail "docs/manual.md does not name the package $name"
done
echo "every command of README.md, docs/manual.md and docs/skins.md works as written; the manual names the packages"

#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR/../hosts
# Unpacks a release package into an empty folder, checks that it holds exactly what a user
# needs, and loads the plug-in from there through its entry point.
#   check-package.sh ARCHIVE SKINS_DIR OBJDUMP PROBE ENTRY [FILE...] -- [RUNNER...]
# KESTRA_BUILD_PATHS (in the environment): paths of the building machine, separated by spaces,
# that no packaged file may hold.
# ENTRY: the exported name a host finds the plug-in's entry point under.
# FILE: each file the package holds besides the skins, by its path inside the package; the first
# is the plug-in module and the others are taken as they are. The package's KestraSkins folder
# (beside the module) must equal SKINS_DIR. Every binary among the files must be stripped and name
# its debug file. RUNNER runs Windows programs (under Wine).
set -eu
. "$(dirname "$0")/../hosts/common.sh"
archive=$1 skins=$2 objdump_tool=$3 probe=$4 entry=$5
shift 5
files=""
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    files="$files $1"
    shift
done
[ $# -gt 0 ] && shift
[ -f "$archive" ] || fail "no package at $archive"
require_executable "$objdump_tool" "objdump"
module=$(echo "$files" | awk '{ print $1 }')
make_scratch
unpacked="$scratch/unpacked"
mkdir "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$archive") || fail "cannot unpack $archive"

# Exactly the given files and the skins, nothing else: the skins beside the module, in the
# resources of every VST 3 bundle among the files (.../X.vst3/Contents/<platform>/<module>) and
# in every LV2 bundle (.../X.lv2/<file>).
skin_folder=$(dirname "$module")/KestraSkins
skin_folders=$skin_folder
for file in $files; do
    case "$file" in
    */*.vst3/Contents/*/*)
        skin_folders="$skin_folders $(dirname "$(dirname "$file")")/Resources/KestraSkins"
        ;;
    */*.lv2/*.so)
        skin_folders="$skin_folders $(dirname "$file")/KestraSkins"
        ;;
    esac
done
skin_folders=$(echo "$skin_folders" | tr ' ' '\n' | sort -u | tr '\n' ' ')
{
    for file in $files; do echo "$file"; done
    for folder in $skin_folders; do
        (cd "$skins" && find . -type f | sed "s|^\./|$folder/|")
    done
} | sort >"$scratch/expected"
(cd "$unpacked" && find . -type f | sed 's|^\./||' | sort) >"$scratch/found"
echo "package contents:"
sed 's/^/  /' "$scratch/found"
diff "$scratch/expected" "$scratch/found" ||
    fail "the package does not hold exactly the expected files"
for folder in $skin_folders; do
    diff -r "$skins" "$unpacked/$folder" || fail "the skins in $folder differ from the built ones"
done

# Every binary (a file objdump reads) is stripped and names its debug file.
for file in $files; do
    sections=$("$objdump_tool" -h "$unpacked/$file" 2>/dev/null) || continue
    echo "$sections" | grep -q '\.gnu_debuglink' || fail "$file names no debug file"
    if echo "$sections" | grep -q '\.debug_info'; then
        fail "$file keeps its debug information"
    fi
    "$objdump_tool" -t "$unpacked/$file" | grep -q 'no symbols' ||
        fail "$file keeps its symbols"
    echo "$file: stripped, with a debug link"
done

# No packaged file carries a path of the machine that built it (the source or build folder, the
# builder's home), which would not exist for the user who unpacks it.
if [ -n "${KESTRA_BUILD_PATHS:-}" ]; then
    for file in $(cd "$unpacked" && find . -type f); do
        for path in $KESTRA_BUILD_PATHS; do
            if strings -a "$unpacked/$file" | grep -qF "$path"; then
                fail "$file holds the build machine's path $path"
            fi
        done
    done
    echo "no packaged file holds $KESTRA_BUILD_PATHS"
fi

# The plug-in from the unpacked folder, through its entry point: the module, and Kestra.clap
# when the package holds it (found through clap_entry).
# A path as the probe sees it: under Wine (a RUNNER is given), on its Z: drive.
under_wine=no
[ $# -gt 0 ] && under_wine=yes
probe_path() {
    if [ "$under_wine" = yes ]; then
        echo "Z:$1" | sed 's|/|\\|g'
    else
        echo "$1"
    fi
}
# check_probe FILE ENTRY RUNNER...: the probe loads FILE, finds its entry under ENTRY, and the
# instance is named Kestra, reads its layout beside the module, passes the input through without
# a note and repeats with one.
check_probe() {
    file=$1 expected_entry=$2
    shift 2
    "$@" "$probe" "$(probe_path "$unpacked/$file")" "$(probe_path "$scratch")" \
        >"$scratch/probe-output" || fail "the probe could not use $file"
    tr -d '\r' <"$scratch/probe-output" >"$scratch/probe"
    cat "$scratch/probe"
    grep -qx "entry $expected_entry" "$scratch/probe" ||
        fail "the entry point of $file was not found as $expected_entry"
    grep -qx 'name Kestra' "$scratch/probe" || fail "no instance named Kestra in $file"
    awk '{ print "param", $1, $2 }' "$unpacked/$skin_folder/param.txt" >"$scratch/params"
    grep '^param ' "$scratch/probe" | diff "$scratch/params" - ||
        fail "the instance of $file did not read its layout beside the module"
    grep -qx 'dry yes' "$scratch/probe" ||
        fail "$file: the output is not the input while no note is held"
    grep -qx 'repeat yes' "$scratch/probe" || fail "$file: a held note does not repeat"
}
check_probe "$module" "$entry" "$@"
for file in $files; do
    case "$file" in
    *.clap) check_probe "$file" clap_entry "$@" ;;
    esac
done

# The packaged command-line host, with the packaged plug-in.
for file in $files; do
    case "$file" in
    */kestra-render)
        "$unpacked/$file" --plugin "$unpacked/$module" --info >"$scratch/info" ||
            fail "$file --info failed"
        grep -q '^Name: *Kestra$' "$scratch/info" || fail "$file does not describe the plug-in"
        ;;
    esac
done
# The unpacked LV2 bundle, as lilv finds it (when lilv's tools are installed): its URI, and the
# fifteen ports its data files describe.
for file in $files; do
    case "$file" in
    */*.lv2/manifest.ttl)
        if command -v lv2info >/dev/null 2>&1; then
            uri=https://qnfs.com/plugins/kestra
            found=$(LV2_PATH="$unpacked/$(dirname "$(dirname "$file")")" lv2ls)
            [ "$found" = "$uri" ] || fail "lilv finds \"$found\" in the unpacked bundle"
            ports=$(LV2_PATH="$unpacked/$(dirname "$(dirname "$file")")" lv2info "$uri" |
                grep -c '^[[:space:]]*Port [0-9]*:')
            [ "$ports" -eq 15 ] || fail "the unpacked LV2 bundle has $ports ports"
            echo "$file: lilv finds Kestra with its 15 ports"
        fi
        ;;
    esac
done
echo "package $archive: ok"

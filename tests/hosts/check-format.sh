#!/bin/sh
# SPDX-License-Identifier: MIT
# shellcheck source-path=SCRIPTDIR
# Every C and C++ source of the tree is formatted as .clang-format says.
# usage: check-format.sh CLANG_FORMAT SOURCE_DIR
set -eu
. "$(dirname "$0")/common.sh"
clang_format=$1
source_dir=$2
require_executable "$clang_format" clang-format

cd "$source_dir"
[ -f .clang-format ] || fail "no .clang-format in $source_dir"
folders="engine core formats shell editor platform host tests bench skins"
# Tracked and new (not ignored) files in a git checkout, every file otherwise.
list_sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        # shellcheck disable=SC2086 # the folder list splits on purpose
        git ls-files --cached --others --exclude-standard -- $folders
    else
        for folder in $folders; do
            [ -d "$folder" ] && find "$folder" -type f
        done
    fi
}
sources=$(list_sources | grep -E '\.(h|hpp|c|cc|cpp)$' | sort -u)
[ -n "$sources" ] || fail "no sources found under $source_dir"

count=0
unformatted=""
for file in $sources; do
    [ -f "$file" ] || continue # listed by git but deleted in the working tree
    count=$((count + 1))
    "$clang_format" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted="$unformatted $file"
done
echo "checked $count files with $("$clang_format" --version)"
if [ -n "$unformatted" ]; then
    for file in $unformatted; do
        echo "not formatted: $file"
    done
    fail "run clang-format -i on the files above"
fi

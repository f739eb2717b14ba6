#!/usr/bin/env bash
# Every C++ file of the tree as .clang-format lays it out; prints the first drifting lines and fails.
set -uo pipefail
source_dir="$1"
clang_format="${2:-clang-format}"
cd "$source_dir" || exit 1

if ! git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    echo "skipped: not a git checkout"
    exit 77
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
output="$("$clang_format" --dry-run --Werror "${files[@]}" 2>&1)"
status=$?
if [ "$status" -ne 0 ]; then
    printf '%s\n' "$output" | grep "warning:" | head -20
    echo "FAIL: files drift from .clang-format (run clang-format -i on them)"
    exit 1
fi
echo "ok: ${#files[@]} files formatted"

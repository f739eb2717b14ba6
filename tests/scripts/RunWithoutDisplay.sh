#!/usr/bin/env bash
# ./scripts/run on a machine without a display: one line naming the headless renderer, non-zero status,
# and no attempt to start the application.
set -uo pipefail
run_script="$1"

output="$(env -u DISPLAY -u WAYLAND_DISPLAY "$run_script" 2>&1)"
status=$?

[ "$status" -ne 0 ] || { echo "FAIL: exit status 0 without a display"; exit 1; }
[ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || { echo "FAIL: more than one line: $output"; exit 1; }
grep -q "build/bin/torvane-render" <<< "$output" || { echo "FAIL: the renderer is not named: $output"; exit 1; }
# Building the renderer alone, not every target with the tests.
grep -q "./scripts/setup torvane-render " <<< "$output" || { echo "FAIL: the command that builds the renderer is not named: $output"; exit 1; }
echo "ok: $output"

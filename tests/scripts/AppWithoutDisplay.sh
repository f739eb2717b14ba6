#!/usr/bin/env bash
# The application with no display to open (DISPLAY unset, or naming no server): one line naming the
# headless renderer, status 1, and nothing of its own written on the way (no settings file).
#
#   AppWithoutDisplay.sh APPLICATION
set -uo pipefail
app="$1"

parent="${TORVANE_TEST_TMP:-${TMPDIR:-/tmp}}"
mkdir -p "$parent"
work="$(mktemp -d "$parent/no-display.XXXXXX")"
trap 'rm -rf "$work"' EXIT

for display in "" ":4711"; do
    if [ -z "$display" ]; then
        what="DISPLAY unset"
        command=(env -u DISPLAY -u WAYLAND_DISPLAY)
    else
        what="DISPLAY=$display"
        command=(env -u WAYLAND_DISPLAY DISPLAY="$display")
    fi
    output="$(HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" JACK_NO_START_SERVER=1 \
        timeout 60 "${command[@]}" "$app" 2>&1)"
    status=$?

    [ "$status" -eq 1 ] || { echo "FAIL ($what): exit status $status, not 1: $output"; exit 1; }
    [ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || { echo "FAIL ($what): not one line: $output"; exit 1; }
    grep -q "torvane-render" <<< "$output" || { echo "FAIL ($what): the renderer is not named: $output"; exit 1; }
    echo "ok ($what): $output"
done

written="$(find "$work" -path '*Kelvra*' -print)"
[ -z "$written" ] || { echo "FAIL: the application wrote its files: $written"; exit 1; }

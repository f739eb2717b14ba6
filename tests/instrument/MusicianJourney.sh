#!/usr/bin/env bash
# A musician's first session, end to end: the program installed with `cmake --install` into a prefix that no
# step may change, started with empty per-user folders on screens of 1366 x 768 and 1920 x 1080 (each its
# own Xvfb) on a JACK server with its dummy driver, and driven by real X events (xdotool): the window fits
# the screen title bar included, a click on the header's next-patch arrow loads another sound; SIGTERM ends
# it with its files complete, and a second start on the larger screen reads them back.
#
#   MusicianJourney.sh BUILD_DIR PROBE
#
# Needs Xvfb, xdotool, xwininfo and jackd; exits 77 (skipped) without them. Every process it starts is
# ended on the way out. Timeouts are generous: a loaded two-core machine must pass too.
set -uo pipefail

build_dir="$1"
probe="$2"

for tool in Xvfb xdotool xwininfo jackd jack_lsp; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

parent="${TORVANE_TEST_TMP:-${TMPDIR:-/tmp}}"
mkdir -p "$parent"
work="$(mktemp -d "$parent/journey.XXXXXX")"
pids=()

stop() {
    local pid="$1"
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2> /dev/null || return 0
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
}

cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stop "${pids[$i]}"
    done
    chmod -R u+w "$work" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -f "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
    done
    exit 1
}

# What lies under a folder, file by file with its checksum, to show that nothing there changed.
fingerprint() {
    (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}

#----------------------------------------------------------------------------------------------------------
# The install: a prefix of its own, then made read-only.
prefix="$work/prefix"
cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log" 2>&1 || fail "cmake --install failed"
app="$prefix/bin/Torvane"
[ -x "$app" ] || fail "no $app after the install"
[ -f "$prefix/share/torvane/Patches/Init.xml" ] || fail "the install has no factory patches"
chmod -R a-w "$prefix"
installed="$(fingerprint "$prefix")"

# Empty per-user folders, as a fresh account has them.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/config" XDG_DATA_HOME="$HOME/data" XDG_CACHE_HOME="$HOME/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
config="$XDG_CONFIG_HOME/Kelvra/Torvane"

# A JACK server of our own, so parallel runs and a user's own server are left alone.
export JACK_DEFAULT_SERVER="torvane-journey-$$"
jackd --no-realtime --timeout 10000 --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
server_up=""
for _ in $(seq 1 300); do
    if jack_lsp > /dev/null 2>&1; then
        server_up=1
        break
    fi
    sleep 0.1
done
[ -n "$server_up" ] || { echo "skipped: the JACK server did not start here"; exit 77; }

# A screen of the given size: sets DISPLAY and screen_pid.
start_screen() {
    local size="$1" number
    for number in $(seq 40 99); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
        Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp > "$work/xvfb-$size.log" 2>&1 &
        local pid=$!
        for _ in $(seq 1 100); do
            if xdpyinfo -display ":$number" > /dev/null 2>&1 || xwininfo -display ":$number" -root > /dev/null 2>&1; then
                pids+=("$pid")
                screen_pid="$pid"
                export DISPLAY=":$number"
                return 0
            fi
            kill -0 "$pid" 2> /dev/null || break
            sleep 0.1
        done
        kill "$pid" 2> /dev/null
    done
    return 1
}

# Starts the application; sets app_pid and window (the X window id of its main window).
start_app() {
    "$app" > "$work/app-$1.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
    window=""
    local deadline=$((SECONDS + 180))
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$app_pid" 2> /dev/null || fail "the application ended while starting ($1)"
        window="$(xdotool search --onlyvisible --pid "$app_pid" --name '^Torvane$' 2> /dev/null | head -n 1)"
        [ -n "$window" ] && break
        sleep 0.5
    done
    [ -n "$window" ] || fail "no window within 180 s ($1)"
    # Ready once a note played into it sounds.
    local ready=""
    while [ "$SECONDS" -lt "$deadline" ]; do
        if heard="$(play 69@0.1:0.8 1)" && louder_than "$heard" -60; then
            ready=1
            break
        fi
        sleep 0.5
    done
    [ -n "$ready" ] || fail "the application did not sound a note within 180 s ($1)"
}

# Plays notes into the JACK MIDI input and records the outputs: prints the probe's line.
play() {
    "$probe" --midi-to "Torvane MIDI:midi_in" --record-from Torvane --seconds "$2" --note "$1" --timeout 120 \
        2>> "$work/probe.log"
}

figure() { sed -n "s/.*$1=\([-0-9.inf]*\).*/\1/p" <<< "$2"; }
louder_than() { awk -v peak="$(figure peak_dbfs "$1")" -v floor="$2" 'BEGIN { exit !(peak != "-inf" && peak > floor) }'; }

# The window's outer rectangle: x y width height.
geometry() {
    xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

check_fits() {
    local size="$1" sw sh x y w h
    sw="${size%x*}"
    sh="${size#*x}"
    read -r x y w h <<< "$(geometry)"
    echo "window on $size: ${w}x$h at $x,$y"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ] \
        || fail "the window ${w}x$h at $x,$y does not fit the $size screen"
}

# Screen position of a point of the editor's 2600-point canvas: the window draws a 4-pixel resizing border
# round the editor and its 26-pixel title bar above it.
canvas_to_screen() {
    local cx="$1" cy="$2" x y w h
    read -r x y w h <<< "$(geometry)"
    awk -v cx="$cx" -v cy="$cy" -v x="$x" -v y="$y" -v w="$w" 'BEGIN {
        scale = (w - 8) / 2600
        printf "%d %d\n", x + 4 + cx * scale, y + 30 + cy * scale }'
}

#----------------------------------------------------------------------------------------------------------
# First start: the laptop screen.
start_screen 1366x768 || fail "no Xvfb display"
start_app first
check_fits 1366x768

# The header's next-patch arrow ("NextPreset", canvas 1666,11 30x50) loads another sound: the same note
# sounds different.
before="$(play 60@0.2:1.0 2)" || fail "the probe failed"
read -r px py <<< "$(canvas_to_screen 1681 36)"
timeout 20 xdotool mousemove --sync "$px" "$py" click 1
sleep 1
after="$(play 60@0.2:1.0 2)" || fail "the probe failed"
echo "note before the click: $before"
echo "note after the click:  $after"
[ "$(figure rms_dbfs "$before")" != "$(figure rms_dbfs "$after")" ] || fail "the next-patch arrow changed nothing"

# SIGTERM ends it cleanly, with every file it keeps complete.
kill -TERM "$app_pid"
for _ in $(seq 1 300); do
    kill -0 "$app_pid" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2> /dev/null && fail "the application did not end within 30 s of SIGTERM"
wait "$app_pid"
status=$?
[ "$status" -eq 0 ] || fail "the application ended with status $status after SIGTERM"

settings="$config/Torvane.settings"
[ -f "$settings" ] || fail "no settings file at $settings"
grep -q '</PROPERTIES>' "$settings" || fail "the settings file is not complete"
for key in filterState windowX windowY audioSetup; do
    grep -q "name=\"$key\"" "$settings" || fail "the settings file has no $key"
done
for file in props.kelvra VORN_md_lib.kelvra VORN_lmd_lib.kelvra; do
    [ -s "$config/$file" ] || fail "no $file after the first session"
    gzip -t < "$config/$file" 2> /dev/null || python3 -c "import sys, zlib; zlib.decompress(open(sys.argv[1], 'rb').read())" \
        "$config/$file" 2> /dev/null || fail "$file is not a complete compressed file"
done
[ -d "$XDG_DATA_HOME/Kelvra/Torvane/Patches" ] || fail "the user patch folder was not made"
[ "$(fingerprint "$prefix")" = "$installed" ] || fail "the first session changed the install"
first_library="$(sha256sum "$config/VORN_md_lib.kelvra")"

#----------------------------------------------------------------------------------------------------------
# Second start: a larger screen; the stored scale and position still fit.
stop "$screen_pid"
start_screen 1920x1080 || fail "no second Xvfb display"
start_app second
check_fits 1920x1080
kill -TERM "$app_pid"
for _ in $(seq 1 300); do
    kill -0 "$app_pid" 2> /dev/null || break
    sleep 0.1
done
wait "$app_pid"
status=$?
[ "$status" -eq 0 ] || fail "the second session ended with status $status"
[ "$(sha256sum "$config/VORN_md_lib.kelvra")" = "$first_library" ] || echo "note: the library file was rewritten"
[ "$(fingerprint "$prefix")" = "$installed" ] || fail "the second session changed the install"
echo "ok: installed read-only, started fresh on 1366x768 and 1920x1080, played, changed patch and quit cleanly"

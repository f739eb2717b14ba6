#!/usr/bin/env bash
# The stand-alone application on a real audio server: a JACK server with its dummy driver, the application
# on it, two notes played into its JACK MIDI input and its output ports recorded; each note must sound at
# its pitch; the server must exit cleanly under it, the application must outlive the server, and SIGTERM must
# then end it cleanly with its settings file written, however many SIGTERMs and SIGINTs follow during the
# quit.
#
#   StandaloneAppEndToEnd.sh APPLICATION PROBE
#
# Needs a display (ctest runs under xvfb-run) and jackd; exits 77 (skipped) without them. Every process it
# starts is ended on the way out. Timeouts are generous: a loaded two-core machine must pass too.
set -uo pipefail

app="$1"
probe="$2"

source "$(dirname "${BASH_SOURCE[0]}")/../support/Session.sh"
require jackd jack_lsp
require_display
begin_session jack-e2e
fresh_home
own_jack_server "torvane-e2e-$$"

"$app" > "$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

# The JACK ports appear while the application is still starting (its window and editor are built after
# them), and a note played then may go unheard. It is ready once a note played into it sounds: short
# tries until one does, within a generous deadline for a loaded machine.
ready=""
deadline=$((SECONDS + 180))
while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$app_pid" 2> /dev/null || fail "the application ended while starting"
    if tried="$("$probe" --midi-to "Torvane MIDI:midi_in" --record-from Torvane --seconds 1 \
        --note 69@0.1:0.8 --timeout 120 2>> "$work/probe.log")" \
        && awk -v peak="$(sed -n 's/.*peak_dbfs=\([-0-9.]*\).*/\1/p' <<< "$tried")" 'BEGIN { exit !(peak > -60) }'; then
        ready=1
        break
    fi
    sleep 0.5
done
[ -n "$ready" ] || fail "the application did not sound a note within 180 s of starting"

# A4 and then A3: each must sound at its own pitch, within a quarter of a semitone. The first note's tail
# still sounds under the second, so the second lies an octave below: the tail is one of its harmonics and
# leaves its period alone. A period that a client of a loaded machine misses (an xrun: the probe's, as its
# log shows, or the application's) loses its MIDI: three tries, each told.
value() { sed -n "s/.*$1=\([-0-9.,]*\).*/\1/p" <<< "$figures"; }
heard_right() {
    awk -v peak="$(value peak_dbfs)" 'BEGIN { exit !(peak > -60) }' || return 1
    awk -v heard="$(value frequencies_hz)" 'BEGIN {
        split("440.00,220.00", expected, ",")
        if (split(heard, f, ",") != 2) exit 1
        for (i = 1; i <= 2; ++i) {
            ratio = f[i] / expected[i]
            if (ratio < 0.9856 || ratio > 1.0146) exit 1
        }
    }'
}
for try in 1 2 3; do
    figures="$("$probe" --midi-to "Torvane MIDI:midi_in" --record-from Torvane --seconds 3.5 \
        --note 69@0.5:1.2 --note 57@1.9:1.2 --timeout 120 2> "$work/probe.log")" || fail "the probe failed"
    echo "heard: $figures"
    heard_right && break
    [ "$try" -lt 3 ] || fail "the notes sounded at $(value frequencies_hz) Hz (peak $(value peak_dbfs) dBFS), not 440 and 220 Hz"
done

# The server goes away under the playing application: the server exits cleanly (no client of the application
# reaches it while it goes down), and the application carries on without it and still ends cleanly.
stop "$jackd_pid"
jackd_pid=""
[ "$ended" -eq 0 ] || fail "the JACK server stopped under the application exited with status $ended"
sleep 2
kill -0 "$app_pid" 2> /dev/null || fail "the application ended when the JACK server went away"

# More signals while it quits, as from an impatient user or a service manager, change nothing.
kill -TERM "$app_pid"
for _ in $(seq 1 1500); do
    kill -0 "$app_pid" 2> /dev/null || break
    kill -TERM "$app_pid" 2> /dev/null
    kill -INT "$app_pid" 2> /dev/null
    sleep 0.02
done
kill -0 "$app_pid" 2> /dev/null && fail "the application did not end within 30 s of SIGTERM"
wait "$app_pid"
status=$?
forget "$app_pid"
[ "$status" -eq 0 ] || fail "the application ended with status $status after SIGTERM"

settings="$XDG_CONFIG_HOME/Kelvra/Torvane/Torvane.settings"
[ -f "$settings" ] || fail "no settings file at $settings"
for key in filterState windowX windowY audioSetup shouldMuteInput; do
    grep -q "name=\"$key\"" "$settings" || fail "the settings file has no $key"
done
grep -q 'name="filterState" val="[^"]' "$settings" || fail "the processor state was not stored"
echo "ok: the notes sounded and the application ended cleanly with its settings stored"

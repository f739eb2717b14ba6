#!/usr/bin/env bash
# The stand-alone application under a JACK server that goes and comes back: a dummy server is stopped under
# the playing application ten times and started again, then killed and started again. Each stopped server
# must exit cleanly (a client opened while it goes down kills it with SIGPIPE and leaves its entry in JACK's
# registry of servers, which has room for eight); the application must outlive each server and play through
# the next one by itself; at the end a server of another name must still start.
#
#   StandaloneJackServerReturns.sh APPLICATION PROBE
#
# Needs a display (ctest runs under xvfb-run) and jackd; exits 77 (skipped) without them. Every process it
# starts is ended on the way out, a failing run's too. Timeouts are generous: a loaded machine must pass.
set -uo pipefail

app="$1"
probe="$2"
rounds="${TORVANE_JACK_ROUNDS:-10}"

source "$(dirname "${BASH_SOURCE[0]}")/../support/Session.sh"
require jackd jack_lsp
require_display
begin_session jack-returns
fresh_home

# Waits until a note played into the application sounds, within a generous deadline.
sounds() {
    local deadline=$((SECONDS + 120)) tried
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$app_pid" 2> /dev/null || fail "the application ended ($1)"
        if tried="$("$probe" --midi-to "Torvane MIDI:midi_in" --record-from Torvane --seconds 1 \
            --note 69@0.1:0.8 --timeout 5 2>> "$work/probe.log")" \
            && awk -v peak="$(sed -n 's/.*peak_dbfs=\([-0-9.]*\).*/\1/p' <<< "$tried")" 'BEGIN { exit !(peak > -60) }'; then
            return 0
        fi
        sleep 0.3
    done
    fail "no note sounded within 120 s ($1)"
}

server="torvane-returns-$$"
own_jack_server "$server"

"$app" > "$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
sounds "at the start"

for round in $(seq 1 "$rounds"); do
    stop "$jackd_pid"
    jackd_pid=""
    [ "$ended" -eq 0 ] || fail "round $round: the server stopped under the application exited with status $ended"
    kill -0 "$app_pid" 2> /dev/null || fail "round $round: the application ended with its server"

    start_jack_server "$server" || fail "round $round: the server did not start again"
    jackd_pid=$started_pid
    sounds "after the server came back in round $round"
done

# Killed outright the server sends no notice of its own; its clients see its end all the same.
kill -KILL "$jackd_pid"
wait "$jackd_pid" 2> /dev/null
forget "$jackd_pid"
kill -0 "$app_pid" 2> /dev/null || fail "the application ended when its server was killed"
start_jack_server "$server" || fail "the server did not start after the kill"
jackd_pid=$started_pid
sounds "after the killed server was started again"

# Every server before exited cleanly, so the registry has room for one of another name.
start_jack_server "torvane-returns-other-$$" || fail "no JACK server of another name starts after $rounds stops"
stop "$started_pid"

stop "$app_pid"
app_pid=""
[ "$ended" -eq 0 ] || fail "the application ended with status $ended after SIGTERM"
echo "ok: the application outlived $rounds stopped servers and a killed one and played through each next one"

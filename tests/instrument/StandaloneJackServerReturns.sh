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

if ! command -v jackd > /dev/null; then
    echo "skipped: jackd is not installed"
    exit 77
fi
if [ -z "${DISPLAY:-}" ]; then
    echo "skipped: no display"
    exit 77
fi

parent="${TORVANE_TEST_TMP:-${TMPDIR:-/tmp}}"
mkdir -p "$parent"
work="$(mktemp -d "$parent/jack-returns.XXXXXX")"
jackd_pid=""
app_pid=""

# Ends a process (SIGTERM, then SIGKILL after 10 s); its exit status is left in $ended.
ended=""
stop() {
    local pid="$1"
    ended=""
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2> /dev/null || { wait "$pid" 2> /dev/null; ended=$?; return 0; }
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    ended=$?
}

# Every server started, a failed start's too.
servers=()
cleanup() {
    stop "$app_pid"
    for pid in "${servers[@]}"; do
        kill -0 "$pid" 2> /dev/null && stop "$pid"
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -f "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
    done
    exit 1
}

server="torvane-returns-$$"
export JACK_DEFAULT_SERVER="$server"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/config" XDG_DATA_HOME="$HOME/data" XDG_CACHE_HOME="$HOME/cache"
mkdir -p "$HOME"

# Starts a dummy server named $1 into $started_pid; fails unless it takes clients within 30 s.
started_pid=""
start_server() {
    local name="$1"
    jackd --no-realtime --timeout 10000 --name "$name" -d dummy -r 48000 -p 512 >> "$work/jackd.log" 2>&1 &
    started_pid=$!
    servers+=("$started_pid")
    for _ in $(seq 1 300); do
        JACK_DEFAULT_SERVER="$name" jack_lsp > /dev/null 2>&1 && return 0
        kill -0 "$started_pid" 2> /dev/null || return 1
        sleep 0.1
    done
    return 1
}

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

if ! start_server "$server"; then
    echo "skipped: the JACK server did not start here"
    tail -n 5 "$work/jackd.log"
    exit 77
fi
jackd_pid=$started_pid

"$app" > "$work/app.log" 2>&1 &
app_pid=$!
sounds "at the start"

for round in $(seq 1 "$rounds"); do
    stop "$jackd_pid"
    jackd_pid=""
    [ "$ended" -eq 0 ] || fail "round $round: the server stopped under the application exited with status $ended"
    kill -0 "$app_pid" 2> /dev/null || fail "round $round: the application ended with its server"

    start_server "$server" || fail "round $round: the server did not start again"
    jackd_pid=$started_pid
    sounds "after the server came back in round $round"
done

# Killed outright the server sends no notice of its own; its clients see its end all the same.
kill -KILL "$jackd_pid"
wait "$jackd_pid" 2> /dev/null
jackd_pid=""
kill -0 "$app_pid" 2> /dev/null || fail "the application ended when its server was killed"
start_server "$server" || fail "the server did not start after the kill"
jackd_pid=$started_pid
sounds "after the killed server was started again"

# Every server before exited cleanly, so the registry has room for one of another name.
start_server "torvane-returns-other-$$" || fail "no JACK server of another name starts after $rounds stops"
stop "$started_pid"

stop "$app_pid"
app_pid=""
[ "$ended" -eq 0 ] || fail "the application ended with status $ended after SIGTERM"
echo "ok: the application outlived $rounds stopped servers and a killed one and played through each next one"

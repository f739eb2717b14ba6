# The start-up the end-to-end scripts share: a work folder, fresh per-user folders, a screen, a dummy JACK
# server and a window manager, each started by a small function; every process they start (and every pid a
# script adds to `pids`) is ended on the way out, in the reverse order, a failing or signalled run's too.
# Sourced, after `set -uo pipefail`:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/../support/Session.sh"
#   require TOOL...                 exits 77 (skipped) unless each is installed
#   begin_session NAME [PARENT]     $work, a new folder below PARENT ($TORVANE_TEST_TMP, else $TMPDIR, else /tmp)
#   fresh_home                      empty per-user folders below $work, as a fresh account has them
#   start_screen SIZE [OPTION...]   an Xvfb screen of its own: sets DISPLAY and screen_pid
#   start_jack_server NAME          a dummy JACK server: sets started_pid
#   own_jack_server NAME            the same as JACK_DEFAULT_SERVER, or exits 77: sets jackd_pid
#   start_app_window APP LOG [WHAT] the application, once its main window shows: sets app_pid and window
#   start_window_manager WINDOW     openbox, once it has taken WINDOW
#   stop PID                        SIGTERM, then SIGKILL after 10 s; the exit status is left in $ended
#   forget PID                      not to be ended on the way out: it has ended and been waited for
#   fail MESSAGE                    prints it and the end of each log, exits 1

pids=()
work=""

require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
}

# For a script that runs on the display it is given (ctest's, under xvfb-run).
require_display() {
    [ -n "${DISPLAY:-}" ] || { echo "skipped: no display"; exit 77; }
}

begin_session() {
    local parent="${2:-${TORVANE_TEST_TMP:-${TMPDIR:-/tmp}}}"
    mkdir -p "$parent"
    work="$(mktemp -d "$parent/$1.XXXXXX")" || { echo "FAIL: no work folder below $parent"; exit 1; }
    trap end_session EXIT
    trap 'exit 1' TERM INT
}

end_session() {
    local left=("${pids[@]}") i
    for ((i = ${#left[@]} - 1; i >= 0; i--)); do
        stop "${left[$i]}"
    done
    # A read-only install below it, too.
    chmod -R u+w "$work" 2> /dev/null
    rm -rf "$work"
}

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -f "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
    done
    exit 1
}

# A process that has ended (and been waited for) is not signalled on the way out: the system may have given
# its pid to another process by then.
forget() {
    local i
    for i in "${!pids[@]}"; do
        [ "${pids[$i]}" != "$1" ] || unset 'pids[i]'
    done
}

ended=""
stop() {
    local pid="$1"
    ended=""
    [ -n "$pid" ] || return 0
    forget "$pid"
    kill -TERM "$pid" 2> /dev/null || { wait "$pid" 2> /dev/null; ended=$?; return 0; }
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    ended=$?
}

fresh_home() {
    export HOME="$work/home"
    export XDG_CONFIG_HOME="$HOME/config" XDG_DATA_HOME="$HOME/data" XDG_CACHE_HOME="$HOME/cache"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
}

# A screen of its own, so no other test's pointer or focus is touched. Xvfb takes the first free display
# number itself and tells it once it accepts clients, so two scripts started in the same instant never pick
# the same one. SIZE is WIDTHxHEIGHT; the options go to Xvfb.
start_screen() {
    local size="$1" fifo="$work/displayfd" number=""
    shift
    rm -f "$fifo"
    mkfifo "$fifo" || return 1
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3> "$fifo" >> "$work/xvfb-$size.log" 2>&1 &
    screen_pid=$!
    pids+=("$screen_pid")
    read -r -t 60 number < "$fifo"
    rm -f "$fifo"
    [ -n "$number" ] || return 1
    export DISPLAY=":$number"
}

# A JACK server with the dummy driver, named NAME; fails unless it takes clients within 30 s.
start_jack_server() {
    local name="$1"
    jackd --no-realtime --timeout 10000 --name "$name" -d dummy -r 48000 -p 512 >> "$work/jackd.log" 2>&1 &
    started_pid=$!
    pids+=("$started_pid")
    for _ in $(seq 1 300); do
        JACK_DEFAULT_SERVER="$name" jack_lsp > /dev/null 2>&1 && return 0
        kill -0 "$started_pid" 2> /dev/null || return 1
        sleep 0.1
    done
    return 1
}

# A JACK server of the script's own, so parallel runs and a user's own server are left alone. One that cannot
# run here (no shared memory, say) says nothing about the application: skipped.
own_jack_server() {
    export JACK_DEFAULT_SERVER="$1"
    if ! start_jack_server "$1"; then
        echo "skipped: the JACK server did not start here"
        tail -n 5 "$work/jackd.log"
        exit 77
    fi
    jackd_pid=$started_pid
}

# Starts the application APP on the display, its output in $work/LOG.log, with a PATH that finds no desktop
# dialog program (zenity, kdialog), whose windows would differ from desktop to desktop: its file choosers are
# JUCE's own. Returns once its main window shows, within 180 s; WHAT names the start in a failure.
start_app_window() {
    local app="$1" log="$2" what="${3:+ ($3)}" deadline=$((SECONDS + 180))
    mkdir -p "$work/no-dialogs"
    PATH="$work/no-dialogs" "$app" > "$work/$log.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
    window=""
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$app_pid" 2> /dev/null || fail "the application ended while starting$what"
        window="$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Torvane$' 2> /dev/null | head -n 1)"
        [ -n "$window" ] && return 0
        sleep 0.2
    done
    fail "no window within 180 s$what"
}

# Starts openbox on the display; returns once it has put its frame round WINDOW.
start_window_manager() {
    local window="$1" deadline=$((SECONDS + 60))
    openbox > "$work/openbox.log" 2>&1 &
    pids+=("$!")
    while [ "$SECONDS" -lt "$deadline" ]; do
        xprop -id "$window" WM_STATE 2> /dev/null | grep -q "window state" && return 0
        sleep 0.2
    done
    fail "openbox did not take the window"
}

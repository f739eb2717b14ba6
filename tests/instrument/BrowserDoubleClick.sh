#!/usr/bin/env bash
# A double-click on a patch row closes the patch browser, every time, with real X events: the application
# from the build tree on an Xvfb display of its own, with empty per-user folders and no audio device (no
# JACK server is started or reached), driven by xdotool. Twenty times over: open the browser with the
# header's browse button, double-click a factory patch row that is not the selected one (two clicks 90 ms
# apart, as a hand gives them), and the browser must close. Every step waits on what it must cause (a
# repainted region, a line in the log), never on a fixed time.
#
#   BrowserDoubleClick.sh APPLICATION [TRIES]
#
# The tries run first without a window manager, then again under openbox when it is installed (scripts/setup
# installs it): its grab delays each press until it has handled it, so the second press of a double-click
# comes while the program is busy with the first click's patch load, and the program must still hand it on.
#
# Needs Xvfb, xdotool, xwininfo, xprop, xwd and python3; exits 77 (skipped) without them. Every process it starts
# is ended on the way out. Timeouts are generous: a loaded machine must pass too.
set -uo pipefail

app="$1"
tries="${2:-20}"

source "$(dirname "${BASH_SOURCE[0]}")/../support/Session.sh"
require Xvfb xdotool xwininfo xprop xwd python3
begin_session double-click

# Empty per-user folders, and no sound server to find or start: the application runs without a device.
fresh_home
export JACK_DEFAULT_SERVER="torvane-no-server-$$" JACK_NO_START_SERVER=1

start_screen 1920x1080 || fail "no Xvfb display"

start_app_window "$app" app

alive() { kill -0 "$app_pid" 2> /dev/null || fail "the application ended ($1)"; }

# Screen position of a point of the editor's 2600-point canvas: the window draws a 4-pixel resizing border
# round the editor and its 26-pixel title bar above it. Read again once a window manager has taken the window.
read_geometry() {
    read -r win_x win_y win_w <<< "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } END { print x, y, w }')"
}
read_geometry
canvas_to_screen() {
    awk -v cx="$1" -v cy="$2" -v x="$win_x" -v y="$win_y" -v w="$win_w" 'BEGIN {
        scale = (w - 8) / 2600
        printf "%d %d\n", x + 4 + cx * scale, y + 30 + cy * scale }'
}
canvas_rect() {
    local x0 y0 x1 y1
    read -r x0 y0 <<< "$(canvas_to_screen "$1" "$2")"
    read -r x1 y1 <<< "$(canvas_to_screen $(($1 + $3)) $(($2 + $4)))"
    echo "$x0 $y0 $((x1 - x0)) $((y1 - y0))"
}

# A checksum of the pixels of a screen rectangle (x y width height), read from the X server with xwd.
cat > "$work/region.py" << 'PYTHON'
import hashlib, struct, subprocess, sys
x, y, w, h = (int(v) for v in sys.argv[1:5])
data = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
header = struct.unpack(">25I", data[:100])
size, width, height, bpp, line = header[0], header[4], header[5], header[11], header[12]
start = size + header[19] * 12
step = bpp // 8
digest = hashlib.md5()
for row in range(max(0, y), min(height, y + h)):
    offset = start + row * line
    digest.update(data[offset + max(0, x) * step : offset + min(width, x + w) * step])
print(digest.hexdigest())
PYTHON
region() { python3 "$work/region.py" "$@" 2>> "$work/region.log"; }

# Waits until a screen rectangle's checksum, read twice 0.3 s apart, stays the same and satisfies a test
# against `$2` ("is" or "not"): WHAT is|not SUM X Y W H. Prints the settled checksum.
wait_settled() {
    local what="$1" relation="$2" sum="$3" deadline=$((SECONDS + 60)) now previous=""
    shift 3
    while [ "$SECONDS" -lt "$deadline" ]; do
        alive "waiting for $what"
        now="$(region "$@")"
        if [ -n "$now" ] && [ "$now" = "$previous" ]; then
            if { [ "$relation" = is ] && [ "$now" = "$sum" ]; } || { [ "$relation" = not ] && [ "$now" != "$sum" ]; }; then
                echo "$now"
                return 0
            fi
        fi
        previous="$now"
        sleep 0.3
    done
    return 1
}

click_canvas() {
    local px py
    read -r px py <<< "$(canvas_to_screen "$1" "$2")"
    timeout 20 xdotool mousemove --sync "$px" "$py" click "${3:-1}" || fail "xdotool could not click at $1,$2"
}
point_at_canvas() {
    local px py
    read -r px py <<< "$(canvas_to_screen "$1" "$2")"
    timeout 20 xdotool mousemove --sync "$px" "$py" || fail "xdotool could not point at $1,$2"
}

# Without a device the editor says so once, in an alert with "Settings" and "Close" (canvas 1414,950): the
# alert takes the clicks until it is closed.
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ] && ! grep -q "No audio device is open" "$work/app.log"; do
    alive "waiting for the device notice"
    sleep 0.2
done
if grep -q "No audio device is open" "$work/app.log"; then
    alert_rect="$(canvas_rect 1000 900 600 100)"
    shown="$(wait_settled "the device notice" not "" $alert_rect)" || fail "the device notice did not settle"
    click_canvas 1414 950
    wait_settled "the device notice to close" not "$shown" $alert_rect > /dev/null || fail "the device notice stayed open"
fi

# The browse button (canvas 862,18 34x36) shows whether the browser is open. The pointer rests on the
# patch list's name column while the button is read, so its hover look never counts.
rest() { point_at_canvas 2000 1100; }

# Patch rows of the factory list, 40 canvas points apart from the first at y 508; each try takes a row the
# one before did not, so it is never the selected one. The first row holds the start-up patch.
double_click_rows() {
    local label="$1" try row px py closed opened button_rect
    button_rect="$(canvas_rect 862 18 34 36)"
    rest
    closed="$(wait_settled "the browse button at rest" not "" $button_rect)" || fail "$label: the browse button did not settle"
    click_canvas 879 36
    rest
    opened="$(wait_settled "the browser to open" not "$closed" $button_rect)" || fail "$label: the browser did not open"
    # The first look at rest may predate the repaint a window manager's taking of the window asks for, which a
    # slow run (a sanitizer's) shows late: the closed look is read again, once the button has redrawn it.
    click_canvas 879 36
    rest
    closed="$(wait_settled "the browser to close" not "$opened" $button_rect)" || fail "$label: the browse button did not close it"
    click_canvas 879 36
    rest
    wait_settled "the browser to open again" is "$opened" $button_rect > /dev/null || fail "$label: the browser did not open again"

    for ((try = 0; try < tries; try++)); do
        row=$((1 + try % 9))
        read -r px py <<< "$(canvas_to_screen 1992 $((508 + 40 * row)))"
        timeout 20 xdotool mousemove --sync "$px" "$py" click --repeat 2 --delay 90 1 \
            || fail "$label: xdotool could not double-click row $row"
        rest
        if ! wait_settled "the browser to close" is "$closed" $button_rect > /dev/null; then
            fail "$label, try $((try + 1)) of $tries: the double-click on row $row left the browser open"
        fi
        [ $((try + 1)) -lt "$tries" ] || break
        click_canvas 879 36
        rest
        wait_settled "the browser to open again" is "$opened" $button_rect > /dev/null \
            || fail "$label: the browser did not open again"
    done
}

double_click_rows "without a window manager"

if ! command -v openbox > /dev/null; then
    echo "ok: $tries of $tries double-clicks on patch rows closed the browser (openbox is not installed: not tried under a window manager)"
    exit 0
fi

start_window_manager "$window"
alive "under openbox"
read_geometry
double_click_rows "under openbox"

echo "ok: $tries of $tries double-clicks on patch rows closed the browser, without a window manager and under openbox"

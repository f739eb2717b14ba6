#!/usr/bin/env bash
# A musician's first sessions, end to end: the program installed with `cmake --install` into a prefix that no
# step may change, started with empty per-user folders on a JACK server with its dummy driver, each start on
# an Xvfb display of its own (so no other test's pointer or focus is touched), driven by real X events
# (xdotool). On a 1366 x 768 screen whose top 32 pixels a panel reserves (the work area a window manager
# reports): the window fits below the panel, title bar included; before any click the computer keys play the
# on-screen keyboard; the header's arrow loads a factory
# sound; its heart favourites it; a knob turns; the save panel stores it as a user patch in a new collection
# with a new tag; a patch file put in the user folder by hand appears after a rescan; the patch is renamed;
# its collection is exported, deleted and imported again; SIGTERM ends the program. A second start on a
# 1920 x 1080 screen reads everything back. After each step its files are on disk and complete (parsed),
# and nothing under the prefix ever changes.
#
#   MusicianJourney.sh BUILD_DIR PROBE
#
# The file choosers are JUCE's own windows, driven by X events like the rest: the program runs with a PATH
# that finds no desktop dialog program (zenity, kdialog), whose windows would differ from desktop to desktop.
# Every step waits on what it must cause (a file, a window, a repainted region), never on a fixed time.
#
# Needs Xvfb, xdotool, xwininfo, xprop, xwd, python3 and jackd; exits 77 (skipped) without them. Every process it
# starts is ended on the way out. Timeouts are generous: a loaded two-core machine must pass too.
set -uo pipefail

build_dir="$1"
probe="$2"

source "$(dirname "${BASH_SOURCE[0]}")/../support/Session.sh"
require Xvfb xdotool xwininfo xprop xwd python3 jackd jack_lsp

# Outside the build tree: a program installed below it would read the build's factory data, not its own.
begin_session journey "${TMPDIR:-/tmp}"
case "$(cd "$work" && pwd -P)/" in
    "$(cd "$build_dir" && pwd -P)/"*) fail "the work folder $work lies inside the build tree" ;;
esac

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
fresh_home
config="$XDG_CONFIG_HOME/Kelvra/Torvane"

own_jack_server "torvane-journey-$$"

# Starts the application; sets app_pid and window (the X window id of its main window).
start_app() {
    local deadline=$((SECONDS + 180))
    start_app_window "$app" "app-$1" "$1"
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

# Checks that the window lies inside the screen (SIZE) or inside a work area of it (SIZE LEFT TOP WIDTH HEIGHT).
check_fits() {
    local size="$1" left="${2:-0}" top="${3:-0}" right bottom x y w h
    right=$((left + ${4:-${size%x*}}))
    bottom=$((top + ${5:-${size#*x}}))
    read -r x y w h <<< "$(geometry)"
    echo "window on $size (usable $left,$top to $right,$bottom): ${w}x$h at $x,$y"
    [ "$x" -ge "$left" ] && [ "$y" -ge "$top" ] && [ $((x + w)) -le "$right" ] && [ $((y + h)) -le "$bottom" ] \
        || fail "the window ${w}x$h at $x,$y does not fit the $size screen's usable area $left,$top to $right,$bottom"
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


# A point of the canvas as the display's pointer sees it: the position and the button (1 left, 3 right,
# 4 wheel up).
click_canvas() {
    local px py
    read -r px py <<< "$(canvas_to_screen "$1" "$2")"
    timeout 20 xdotool mousemove --sync "$px" "$py" click "${3:-1}" || fail "xdotool could not click at $1,$2"
}

# A rectangle of the canvas in screen pixels: x y width height.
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
size, depth, width, height, bpp, line = header[0], header[3], header[4], header[5], header[11], header[12]
start = size + header[19] * 12
step = bpp // 8
digest = hashlib.md5()
for row in range(max(0, y), min(height, y + h)):
    offset = start + row * line
    digest.update(data[offset + max(0, x) * step : offset + min(width, x + w) * step])
print(digest.hexdigest())
PYTHON
region() {
    local sum=""
    for _ in $(seq 1 50); do
        sum="$(python3 "$work/region.py" "$@" 2>> "$work/region.log")" && [ -n "$sum" ] && break
        sleep 0.2
    done
    [ -n "$sum" ] || fail "could not read the screen"
    echo "$sum"
}

# The mean brightness (0 to 255) of a screen rectangle (x y width height).
cat > "$work/brightness.py" << 'PYTHON'
import struct, subprocess, sys
x, y, w, h = (int(v) for v in sys.argv[1:5])
data = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
header = struct.unpack(">25I", data[:100])
size, width, height, bpp, line = header[0], header[4], header[5], header[11], header[12]
start = size + header[19] * 12
step = bpp // 8
total = count = 0
for row in range(max(0, y), min(height, y + h)):
    offset = start + row * line
    for column in range(max(0, x), min(width, x + w)):
        pixel = offset + column * step
        total += data[pixel] + data[pixel + 1] + data[pixel + 2]
        count += 3
if count == 0:
    sys.exit("an empty rectangle")
print("%.2f" % (total / count))
PYTHON
brightness() {
    local value=""
    for _ in $(seq 1 50); do
        value="$(python3 "$work/brightness.py" "$@" 2>> "$work/region.log")" && [ -n "$value" ] && break
        sleep 0.2
    done
    [ -n "$value" ] || fail "could not read the screen"
    echo "$value"
}

# Waits until a screen rectangle (x y width height) no longer shows what `before` recorded: the step before
# has been drawn. $5 names the step for the failure message.
wait_repainted() {
    local before="$1" deadline=$((SECONDS + 120))
    shift
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$app_pid" 2> /dev/null || fail "the application ended during: $5"
        [ "$(region "$1" "$2" "$3" "$4")" != "$before" ] && return 0
        sleep 0.2
    done
    fail "nothing changed on screen within 120 s: $5"
}

# Clicks a canvas point and waits until a canvas rectangle shows the result: CX CY BUTTON RX RY RW RH WHAT.
click_and_wait() {
    local rect before
    rect="$(canvas_rect "$4" "$5" "$6" "$7")"
    before="$(region $rect)"
    click_canvas "$1" "$2" "$3"
    wait_repainted "$before" $rect "$8"
}

# Remembers what a canvas rectangle shows (RX RY RW RH), for wait_shown after a step whose result appears
# later (an alert opened from a menu, say).
remember() {
    remembered_rect="$(canvas_rect "$@")"
    remembered="$(region $remembered_rect)"
}
wait_shown() { wait_repainted "$remembered" $remembered_rect "$1"; }

# Clicks a canvas point again and again, a few seconds apart, until a condition holds: for a button that
# appears only once background work has finished. CX CY WHAT COMMAND...
click_until() {
    local cx="$1" cy="$2" what="$3" deadline=$((SECONDS + 180))
    shift 3
    while [ "$SECONDS" -lt "$deadline" ]; do
        click_canvas "$cx" "$cy"
        for _ in $(seq 1 25); do
            "$@" 2> /dev/null && return 0
            kill -0 "$app_pid" 2> /dev/null || fail "the application ended while waiting for: $what"
            sleep 0.2
        done
    done
    fail "not within 180 s: $what"
}

# Types text into the focused field and waits until a canvas rectangle shows it: TEXT RX RY RW RH WHAT.
type_and_wait() {
    local rect before
    rect="$(canvas_rect "$2" "$3" "$4" "$5")"
    before="$(region $rect)"
    timeout 60 xdotool type --delay 20 "$1" || fail "xdotool could not type '$1'"
    wait_repainted "$before" $rect "$6"
}

# Waits until a condition command succeeds: WHAT COMMAND...
wait_for() {
    local what="$1" deadline=$((SECONDS + 120))
    shift
    while [ "$SECONDS" -lt "$deadline" ]; do
        "$@" 2> /dev/null && return 0
        kill -0 "$app_pid" 2> /dev/null || fail "the application ended while waiting for: $what"
        sleep 0.2
    done
    fail "not within 120 s: $what"
}

# The visible top-level window of the application with this exact name: prints its id and x y width height.
find_window() {
    local id
    id="$(xdotool search --all --onlyvisible --pid "$app_pid" --name "^$1\$" 2> /dev/null | head -n 1)"
    [ -n "$id" ] || return 1
    echo "$id $(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')"
}

# Chooses the item of a three-item pop-up menu (1, 2 or 3) the last click opened.
menu_open() { xdotool search --all --onlyvisible --pid "$app_pid" --name '^menu$' 2> /dev/null | grep -q .; }
choose_menu_item() {
    local id mx my mw mh x y before tries deadline
    wait_for "a pop-up menu" find_window menu
    read -r id mx my mw mh <<< "$(find_window menu)"
    x=$((mx + mw / 2))
    y=$((my + mh * (2 * $1 - 1) / 6))
    # The menu highlights the item under the pointer from its own timer, and a release over an item it has
    # not highlighted yet does nothing: point first, give the highlight a few seconds to show, then click,
    # and click again while a loaded machine leaves the menu open.
    before="$(region $((mx + 4)) $((my + mh * ($1 - 1) / 3 + 2)) $((mw - 8)) $((mh / 3 - 4)))"
    timeout 20 xdotool mousemove --sync "$x" "$y" || fail "xdotool could not point at menu item $1"
    deadline=$((SECONDS + 5))
    while [ "$SECONDS" -lt "$deadline" ] \
        && [ "$(region $((mx + 4)) $((my + mh * ($1 - 1) / 3 + 2)) $((mw - 8)) $((mh / 3 - 4)))" = "$before" ]; do
        sleep 0.2
    done
    for tries in 1 2 3 4 5 6; do
        menu_open || return 0
        timeout 20 xdotool mousemove --sync "$x" "$y" click 1 || fail "xdotool could not choose menu item $1"
        deadline=$((SECONDS + 10))
        while [ "$SECONDS" -lt "$deadline" ]; do
            menu_open || return 0
            kill -0 "$app_pid" 2> /dev/null || fail "the application ended while choosing menu item $1"
            sleep 0.2
        done
    done
    fail "the pop-up menu stayed open after six clicks on item $1"
}

# Answers JUCE's file chooser window of this title with a full path: types it into the chooser's file box
# and presses its action button (Save or Open), in the 600 x 500 layout JUCE gives it.
answer_chooser() {
    local title="$1" path="$2" id cx cy cw ch before
    wait_for "the file chooser '$title'" find_window "$title"
    read -r id cx cy cw ch <<< "$(find_window "$title")"
    [ "$cw" -eq 600 ] && [ "$ch" -eq 500 ] || fail "the file chooser '$title' is ${cw}x$ch, not 600x500"
    timeout 20 xdotool mousemove --sync $((cx + 300)) $((cy + 437)) click 1 || fail "could not click the file box"
    timeout 20 xdotool key --clearmodifiers ctrl+a || fail "could not select the file box's text"
    before="$(region $((cx + 40)) $((cy + 427)) 540 20)"
    timeout 60 xdotool type --delay 10 "$path" || fail "could not type into the file chooser"
    wait_repainted "$before" $((cx + 40)) $((cy + 427)) 540 20 "the path typed into '$title'"
    timeout 20 xdotool mousemove --sync $((cx + 545)) $((cy + 476)) click 1 || fail "could not press the chooser's button"
    wait_for "the file chooser '$title' to close" sh -c "! xdotool search --all --onlyvisible --pid $app_pid --name '^$title\$' | grep -q ."
}

quit_app() {
    kill -TERM "$app_pid"
    for _ in $(seq 1 300); do
        kill -0 "$app_pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2> /dev/null && fail "the application did not end within 30 s of SIGTERM ($1)"
    wait "$app_pid"
    local status=$?
    forget "$app_pid"
    [ "$status" -eq 0 ] || fail "the application ended with status $status after SIGTERM ($1)"
}

# Reads the program's files: the libraries (compressed value trees), collection files and patch files.
cat > "$work/files.py" << 'PYTHON'
import struct, sys, zlib
import xml.etree.ElementTree as ET

def value_tree(path):
    data = zlib.decompress(open(path, "rb").read())
    pos = 0
    def number():
        nonlocal pos
        n = data[pos] & 0x7F
        negative = data[pos] & 0x80
        value = int.from_bytes(data[pos + 1 : pos + 1 + n], "little")
        pos += 1 + n
        return -value if negative else value
    def text():
        nonlocal pos
        end = data.index(b"\0", pos)
        result = data[pos:end].decode("utf-8")
        pos = end + 1
        return result
    def var():
        nonlocal pos
        size = number()
        kind, body = data[pos], data[pos + 1 : pos + size]
        pos += size
        return {1: lambda: struct.unpack("<i", body)[0], 2: lambda: True, 3: lambda: False,
                4: lambda: struct.unpack("<d", body)[0], 5: lambda: body.rstrip(b"\0").decode("utf-8"),
                6: lambda: struct.unpack("<q", body)[0]}.get(kind, lambda: None)()
    def tree():
        name = text()
        properties = {}
        for _ in range(number()):
            key = text()
            properties[key] = var()
        return {"type": name, "properties": properties, "children": [tree() for _ in range(number())]}
    result = tree()
    if pos != len(data):
        raise ValueError("trailing bytes in " + path)
    return result

def entry(library, key, value):
    for child in value_tree(library)["children"]:
        if child["properties"].get(key) == value:
            return child["properties"]
    return None

def patch(path):
    root = ET.parse(path).getroot()
    metadata = root.find("metadata").attrib
    layer = root.find("parameter_data").find("parameter_layer[@id='1']")
    cutoff = float(layer.find("PARAM[@id='FilterCutoff']").get("value"))
    return metadata, cutoff

command, args = sys.argv[1], sys.argv[2:]
if command == "check-tree":          # FILE: a complete value tree
    value_tree(args[0])
elif command == "field":             # LIBRARY KEY VALUE FIELD: prints the field of the matching entry
    found = entry(*args[:3])
    if found is None or args[3] not in found:
        sys.exit(1)
    print(found[args[3]])
elif command == "has":               # LIBRARY KEY VALUE: an entry with that value exists
    sys.exit(0 if entry(*args) is not None else 1)
elif command == "favourite-path":    # LIBRARY FOLDER: the path of a favourite kept in the library, under FOLDER
    for child in value_tree(args[0])["children"]:
        p = child["properties"]
        if p.get("favourite") in (True, 1, "1") and p.get("marks_in_library") and str(p.get("path", "")).startswith(args[1]):
            print(p["path"])
            sys.exit(0)
    sys.exit(1)
elif command == "collection":        # FILE NAME: a complete collection file of that name holding patches
    tree = value_tree(args[0])
    if tree["properties"].get("name") != args[1] or not tree["children"]:
        sys.exit(1)
elif command == "patch":             # FILE: prints name|collection|types|favourite|cutoff of layer 1
    metadata, cutoff = patch(args[0])
    print("|".join([metadata.get("name", ""), metadata.get("collection", ""), metadata.get("types", ""),
                    metadata.get("favourite", ""), repr(cutoff)]))
else:
    sys.exit(2)
PYTHON
files() { python3 "$work/files.py" "$@"; }

user_patches="$XDG_DATA_HOME/Kelvra/Torvane/Patches"
md_library="$config/VORN_md_lib.kelvra"
layer_library="$config/VORN_lmd_lib.kelvra"
factory="$prefix/share/torvane/Patches"

#----------------------------------------------------------------------------------------------------------
# First start: the laptop screen, with a panel along its top as a window manager reports it (no window
# manager runs here, so nothing rewrites the property).
# -noreset: the root window's properties (the work area) outlive the clients that set them.
start_screen 1366x768 -noreset || fail "no Xvfb display"
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 32, 1366, 736" || fail "could not set the work area"
start_app first
check_fits 1366x768 0 32 1366 736

# The computer keys play before any click: 'a' held through X lights C3 (MIDI note 48; the lower half of its
# white key, canvas 790,1300 50x150, turns from white to grey) and its release puts it out again. Repaints
# of the scaled keyboard differ in single pixel values, so the key is judged by its mean brightness.
c3="$(canvas_rect 790 1300 50 150)"
unlit="$(brightness $c3)"
lit_below() { awk -v now="$(brightness "$1" "$2" "$3" "$4")" -v unlit="$5" 'BEGIN { exit !(now < unlit - 5) }'; }
unlit_again() { awk -v now="$(brightness "$1" "$2" "$3" "$4")" -v unlit="$5" 'BEGIN { exit !(now > unlit - 2) }'; }
timeout 20 xdotool keydown a || fail "xdotool could not press 'a'"
wait_for "C3 lit by the computer key 'a' before any click" lit_below $c3 "$unlit"
timeout 20 xdotool keyup a || fail "xdotool could not release 'a'"
wait_for "C3 out again after the release of 'a'" unlit_again $c3 "$unlit"
echo "C3 from the key 'a': mean brightness $unlit at rest, lit and out again"

# Load a factory patch: the header's next-patch arrow ("NextPreset", canvas 1666,11 30x50). The same note
# sounds different.
before="$(play 60@0.2:1.0 2)" || fail "the probe failed"
click_canvas 1681 36
after=""
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
    after="$(play 60@0.2:1.0 2)" || fail "the probe failed"
    [ "$(figure rms_dbfs "$before")" != "$(figure rms_dbfs "$after")" ] && break
done
echo "note before the click: $before"
echo "note after the click:  $after"
[ "$(figure rms_dbfs "$before")" != "$(figure rms_dbfs "$after")" ] || fail "the next-patch arrow changed nothing"

# Favourite it: the header's heart (canvas 946,36). The factory file stays as installed; the user's
# library keeps the mark.
click_canvas 946 36
wait_for "the heart's mark in the library" files favourite-path "$md_library" "$factory/"
favourite="$(files favourite-path "$md_library" "$factory/")"
echo "favourite kept in the library: $favourite"

# Turn a knob: four wheel steps up on layer A's filter cutoff (canvas 1508,407 120x120).
factory_cutoff="$(files patch "$favourite" | cut -d'|' -f5)"
click_and_wait 1568 467 4 1508 407 120 120 "the cutoff knob turned"
click_canvas 1568 467 4
click_canvas 1568 467 4
click_canvas 1568 467 4

# Save it as a user patch: the header's save button (canvas 1730,11 34x50) opens the save panel. Name field
# (canvas 1870,580 600x80), a new collection tag (field canvas 150,1190, its + canvas 522,1218) and a new
# type tag (field canvas 1010,1190, its + canvas 1380,1218), then "Save" (canvas 2342,1324) and the chooser.
click_and_wait 1746 36 1 1870 560 600 110 "the save panel"
click_canvas 2158 596
timeout 20 xdotool key --clearmodifiers ctrl+a || fail "could not select the name"
type_and_wait "Journey Squelch" 1870 580 600 60 "the typed patch name"
click_canvas 292 1202
type_and_wait "Journeys" 150 1190 200 40 "the typed collection tag"
click_and_wait 522 1218 1 150 540 400 120 "the new collection in the list"
click_canvas 1112 1202
type_and_wait "Journeyed" 1010 1190 200 40 "the typed type tag"
click_and_wait 1380 1218 1 1000 540 410 80 "the new type tag in the list"
# The save button opens the chooser; a click a loaded machine drops is given again (the chooser opens over
# the middle of the screen, away from the button).
click_until 2342 1324 "the file chooser 'Save Patch'" find_window "Save Patch"
answer_chooser "Save Patch" "$user_patches/Journey Squelch.xml"
saved="$user_patches/Journey Squelch.xml"
wait_for "the saved patch file" test -s "$saved"
wait_for "the saved patch in the library" files has "$md_library" path "$saved"
IFS='|' read -r name collection types marked cutoff <<< "$(files patch "$saved")" || fail "the saved patch does not parse"
echo "saved: $name in $collection, types $types, cutoff $cutoff (factory $factory_cutoff)"
[ "$name" = "Journey Squelch" ] || fail "the saved patch is named '$name'"
[ "$collection" = "Journeys" ] || fail "the saved patch is in collection '$collection'"
[[ ",$types," == *",Journeyed,"* ]] || fail "the saved patch lacks the new type tag: $types"
[ "$cutoff" != "$factory_cutoff" ] || fail "the turned knob was not saved (cutoff $cutoff)"
[ "$(fingerprint "$prefix")" = "$installed" ] || fail "the session changed the install"

# Rescan: a patch file put into the user folder by hand appears; the factory favourite keeps its mark. The
# browser shows its library after the save; its refresh button is at canvas 461,427 73x36.
sed '0,/name="[^"]*"/s//name="Dropped In"/' "$favourite" > "$user_patches/Dropped In.xml.part"
mv "$user_patches/Dropped In.xml.part" "$user_patches/Dropped In.xml"
click_canvas 496 444
wait_for "the hand-placed patch after the rescan" files has "$md_library" name "Dropped In"
[ "$(files field "$md_library" path "$favourite" favourite)" = "True" ] || fail "the rescan lost the factory favourite"

# Rename: the collection "Journeys" (third row of the collection list, canvas 206,588) shows the saved patch
# alone in the patch list (first row, canvas 1992,506); its right-click menu's third item renames it.
click_and_wait 206 588 1 1870 496 560 20 "the patch list of the new collection"
remember 920 800 760 36
click_canvas 1992 506 3
choose_menu_item 3
wait_shown "the rename alert"
click_canvas 1300 818
type_and_wait "Journey Renamed" 920 800 760 36 "the typed new name"
click_canvas 1186 950
renamed="$user_patches/Journey Renamed.xml"
wait_for "the renamed patch file" test -s "$renamed"
wait_for "the renamed patch in the library" files has "$md_library" path "$renamed"
[ ! -e "$saved" ] || fail "the rename left the old file"
[ "$(files patch "$renamed" | cut -d'|' -f1)" = "Journey Renamed" ] || fail "the renamed file holds another name"

# Export the collection: its right-click menu's first item and the chooser.
export_file="$work/outside/Journeys.kvtnCol"
mkdir -p "$work/outside"
click_canvas 206 588 3
choose_menu_item 1
answer_chooser "Export your collection: Journeys" "$export_file"
wait_for "the exported collection file" files collection "$export_file" Journeys

# Re-import it: delete the collection (its menu's third item and the alert's "Delete", canvas 1186,950),
# then the folder button (canvas 175,427 73x36) opens the import panel, whose "Import" (canvas 2110,1224)
# asks for the file; the summary's "Close" (canvas 1300,950), shown once the import has run, refreshes the
# library.
remember 660 540 1300 200
click_canvas 206 588 3
choose_menu_item 3
wait_shown "the delete question"
click_canvas 1186 950
wait_for "the deleted patch to leave the user folder" test ! -e "$renamed"
click_and_wait 212 444 1 1780 460 820 80 "the import panel"
click_until 2110 1224 "the file chooser 'Import a collection'" find_window "Import a collection"
answer_chooser "Import a collection" "$export_file"
wait_for "the imported patch file" test -s "$renamed"
click_until 1300 950 "the imported patch in the library" files has "$md_library" path "$renamed"
[ "$(files field "$md_library" path "$renamed" collection)" = "Journeys" ] || fail "the import lost the collection"

quit_app first
settings="$config/Torvane.settings"
[ -f "$settings" ] || fail "no settings file at $settings"
grep -q '</PROPERTIES>' "$settings" || fail "the settings file is not complete"
for key in filterState windowX windowY audioSetup; do
    grep -q "name=\"$key\"" "$settings" || fail "the settings file has no $key"
done
for file in "$md_library" "$layer_library" "$config/props.kelvra"; do
    files check-tree "$file" || fail "$(basename "$file") is not complete"
done
files patch "$renamed" > /dev/null || fail "the renamed patch does not parse"
[ "$(fingerprint "$prefix")" = "$installed" ] || fail "the first session changed the install"

#----------------------------------------------------------------------------------------------------------
# Second start: a larger screen; the stored scale and position still fit, and everything is read back.
stop "$screen_pid"
start_screen 1920x1080 -noreset || fail "no second Xvfb display"
start_app second
check_fits 1920x1080
quit_app second
[ "$(files field "$md_library" path "$favourite" favourite)" = "True" ] || fail "the restart lost the factory favourite"
files has "$md_library" path "$renamed" || fail "the restart lost the user patch"
files has "$md_library" name "Dropped In" || fail "the restart lost the hand-placed patch"
[ "$(fingerprint "$prefix")" = "$installed" ] || fail "the second session changed the install"
echo "ok: installed read-only, started fresh on 1366x768 below a panel: played the computer keys, loaded, favourited, turned, saved, rescanned, renamed, exported, deleted, imported, quit; restarted on 1920x1080 with everything kept"

# Shared by the tests that drive Windows programs' windows under Wine on a
# virtual X server with xdotool. Sourced, not run; the caller sets
# workdir (an absolute folder of its own) before sourcing, and defines
# dialog_field TITLE CONTROL_ID, which prints the text of a dialog's field
# (dialog_field_probe.exe under the caller's Wine).
#
# Every wait is bounded: a window that never comes gives the test up
# (give_up, from test_preamble.sh, which the caller sources first) with a
# screenshot of the whole screen in $workdir/failure.png.

x_session_started=$(date +%s)
x_session_xvfb_pid=""
x_session_hook=""
x_session_failed=""
x_session_last_note="start"

note() {
    x_session_last_note=$*
    printf "[%d s] %s\n" "$(($(date +%s) - x_session_started))" "$*"
}

# What a window test leaves when it gives up: the screen and its logs.
x_session_record_failure() {
    x_session_failed=yes
    if [ -n "${DISPLAY:-}" ] && timeout 10 import -window root "$workdir/failure.png" 2>/dev/null; then
        printf "the screen: %s\n" "$workdir/failure.png" >&2
    fi
    for log in "$workdir"/*.log; do
        if [ -s "$log" ]; then sed "s/^/$(basename "$log" .log): /" "$log" | tail -n 40 >&2; fi
    done
}
give_up_hook=x_session_record_failure

x_session_cleanup() {
    status=$?
    if [ "$status" -ne 0 ] && [ -z "$x_session_failed" ]; then
        printf "stopped with status %s after: %s\n" "$status" "$x_session_last_note" >&2
    fi
    if [ -n "$x_session_hook" ]; then "$x_session_hook" || true; fi
    if [ -n "$x_session_xvfb_pid" ]; then kill "$x_session_xvfb_pid" 2>/dev/null || true; fi
}

# x_session_on_exit FUNCTION: FUNCTION runs at the end, before the X server stops.
x_session_on_exit() { x_session_hook=$1; }
trap x_session_cleanup EXIT
trap "exit 143" TERM INT HUP

# wait_until SECONDS WHAT COMMAND...: runs COMMAND every 0.2 s until it succeeds.
wait_until() {
    limit=$1 what=$2
    shift 2
    deadline=$(($(date +%s) + limit))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || give_up "no $what within $limit s"
        sleep 0.2
    done
}

# wait_for_end SECONDS WHAT PID: until the background process PID (WHAT)
# has ended; fails unless it ended with status 0.
wait_for_end() {
    process_ended() { ! kill -0 "$1" 2>/dev/null; }
    wait_until "$1" "end of $2" process_ended "$3"
    end_status=0
    wait "$3" || end_status=$?
    [ "$end_status" -eq 0 ] || give_up "$2 ended with status $end_status"
}

# x_session_start WIDTHxHEIGHT: a display of our own; Xvfb picks a free
# number and writes it to fd 3.
x_session_start() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$workdir/display" >"$workdir/xvfb.out" 2>&1 &
    x_session_xvfb_pid=$!
    display_ready() { [ -s "$workdir/display" ]; }
    wait_until 15 "virtual X server" display_ready
    export DISPLAY=":$(cat "$workdir/display")"
    note "X server on $DISPLAY"
}

# X tools each get a time limit: import, for one, waits for ever on a
# window that has gone.
visible_windows() { timeout 5 xdotool search --onlyvisible "$@" 2>/dev/null || true; }
window_name() { timeout 5 xdotool getwindowname "$1" 2>/dev/null || true; }

# The window with exactly this title, if it shows; its id in $found.
find_window() {
    found=$(visible_windows --name "^$1\$" | head -n 1)
    [ -n "$found" ]
}
window_gone() { ! find_window "$1"; }
window_gone_by_id() { ! timeout 5 xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# find_message_box CLASS OLD: a message box of the program whose windows
# have the class name CLASS (a pattern). Its caption is empty; OLD is a box
# already seen, which may linger on screen while the program works.
find_message_box() {
    found=""
    for window in $(visible_windows --classname "$1"); do
        if [ "$window" != "$2" ] && [ -z "$(window_name "$window")" ]; then
            found=$window
            return 0
        fi
    done
    return 1
}

# Keys go to the X focus, which no window manager moves here.
press_keys() {
    timeout 5 xdotool windowfocus --sync "$1" || give_up "cannot focus window $1"
    shift
    timeout 20 xdotool "$@" || give_up "xdotool $* failed"
}

# type_text WINDOW TEXT [DELAY]: types TEXT, any Unicode character included,
# into the focus of WINDOW, DELAY ms (20 by default) from key to key.
type_text() {
    press_keys "$1" type --delay "${3:-20}" -- "$2"
}

click_at() { timeout 5 xdotool mousemove "$1" "$2" click 1 || give_up "cannot click at $1, $2"; }
# click_in WINDOW X Y: a click at X, Y inside WINDOW.
click_in() { timeout 5 xdotool mousemove --window "$1" "$2" "$3" click 1 || give_up "cannot click at $2, $3"; }

count_patches() { find "$1" -maxdepth 1 -type f -name '*.repatch' | wc -l; }

# same_patches EXPECTED FOLDER: every patch file of EXPECTED (what qvxconvert
# wrote) is in FOLDER with the same bytes, or the test gives up.
same_patches() {
    for expected in "$1"/*.repatch; do
        name=$(basename "$expected")
        cmp -s "$expected" "$2/$name" || give_up "$name differs from what qvxconvert writes (or is missing)"
    done
    note "the $(count_patches "$1") patch files equal qvxconvert's"
}

# subwindow_of_size WIDTHxHEIGHT: the first viewable window of that size
# anywhere in the tree; its screen position in $found_x, $found_y.
subwindow_of_size() {
    position=$(timeout 5 xwininfo -root -tree 2>/dev/null |
        sed -n "s/.* $1+-*[0-9]*+-*[0-9]*  +\(-*[0-9]*\)+\(-*[0-9]*\)$/\1 \2/p" | head -n 1)
    [ -n "$position" ] || return 1
    found_x=${position% *} found_y=${position#* }
}

# viewable_window_named NAME: a window of exactly that name is mapped and
# viewable; its id in $found and its screen position in $found_x, $found_y.
viewable_window_named() {
    found=$(visible_windows --name "^$1\$" | head -n 1)
    [ -n "$found" ] || return 1
    info=$(timeout 5 xwininfo -id "$found" 2>/dev/null) || return 1
    printf '%s\n' "$info" | grep -q 'Map State: IsViewable' || return 1
    found_x=$(printf '%s\n' "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    found_y=$(printf '%s\n' "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
}

# choose_export_folder NAME: in the editor's folder dialog, which opens on
# "c:\", opens it, selects the folder NAME by typing it and confirms.
choose_export_folder() {
    wait_until 20 "folder dialog \"Browse for Folder\"" find_window "Browse for Folder"
    press_keys "$found" key Right
    type_text "$found" "$1"
    press_keys "$found" key Return
    wait_until 20 "end of the folder dialog" window_gone "Browse for Folder"
}

# choose_bank PATH: types the Windows PATH of a bank into the editor's
# open-file dialog, waits until its file name field holds PATH and confirms.
# xdotool types a character that the keyboard lacks by mapping a spare key
# to it for a moment: a Wine that reads the key event late, on a loaded
# machine, reads it with the mapping already undone and gets no character
# or another, and the dialog answers "Path does not exist". What arrived is
# read back, and typed again, more slowly, where it differs.
choose_bank() {
    wait_until 20 "open-file dialog \"Select Files\"" find_window "Select Files"
    dialog=$found
    for delay in 20 60 150 300; do
        type_text "$dialog" "$1" "$delay"
        if wait_for_field 20 "Select Files" "$file_name_field" "$1"; then break; fi
        note "typed into the open-file dialog ($delay ms from key to key): \"$field_text\""
        [ "$delay" -lt 300 ] || give_up "the open-file dialog's file name is \"$field_text\", not \"$1\", typed 4 times"
        # Empties the field: its text selected from the end to the start.
        press_keys "$dialog" key End shift+Home BackSpace
    done
    press_keys "$dialog" key Return
    wait_until 20 "end of the open-file dialog" window_gone "Select Files"
}

# The file name field of the open-file dialog (cmb13).
file_name_field=0x47c

# wait_for_field SECONDS TITLE CONTROL_ID TEXT: until the field holds TEXT;
# fails (status 1) as soon as it holds the same other text twice in a row,
# all keys having arrived, or when time is up. The text read last is in
# $field_text.
wait_for_field() {
    deadline=$(($(date +%s) + $1))
    previous=""
    while :; do
        field_text=$(dialog_field "$2" "$3" || true)
        [ "$field_text" != "$4" ] || return 0
        [ -z "$field_text" ] || [ "$field_text" != "$previous" ] || return 1
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        previous=$field_text
        sleep 0.5
    done
}

#!/bin/sh
# The plug-in's editor used as a user would, under Wine on a virtual X server:
# its first picture must match the golden render; SET EXPORT FOLDER and the
# shell's folder dialog choose an export folder, SET ORIGINAL FILES and the
# open-file dialog choose a bank, both named in accented Latin, Cyrillic, CJK
# and with an emoji and typed as such; CONVERT runs with its two message
# boxes, and the 128 patch files in the export folder must equal what
# qvxconvert writes for the bank.
#
# editor_end_to_end.sh WINE HOST PLUGIN CHECKER MAKE_DEMO_BANK QVXCONVERT FIELD_PROBE GOLDEN WORKDIR
#   WINE            runs a Windows program (scripts/wine-run)
#   HOST            editor_window_host.exe
#   PLUGIN          the plug-in module
#   CHECKER         editor_screenshot_check.exe
#   MAKE_DEMO_BANK, QVXCONVERT   the build's Windows programs
#   FIELD_PROBE     dialog_field_probe.exe
#   GOLDEN          the golden render of the editor
#   WORKDIR         emptied; receives the Wine prefix, the bank, the screenshots
#
# Every wait is bounded, so a window that never comes fails the test with a
# screenshot of the whole screen in WORKDIR/failure.png. Exits 77 (skipped)
# when the X tools are missing (scripts/install-e2e-deps.sh installs them).
set -eu

if [ $# -ne 9 ]; then
    echo "usage: $0 WINE HOST PLUGIN CHECKER MAKE_DEMO_BANK QVXCONVERT FIELD_PROBE GOLDEN WORKDIR" >&2
    exit 2
fi
wine_run=$1 host=$2 plugin=$3 checker=$4 make_demo_bank=$5 qvxconvert=$6 field_probe=$7 golden=$8 workdir=$9

. "$(dirname "$0")/../lib/test_preamble.sh"
require_tools "scripts/install-e2e-deps.sh installs it" Xvfb xdotool xwininfo import timeout wine wineserver

fresh_workdir

# A prefix of our own, so that its drive C: holds nothing but this run's files.
export QVX_WINEPREFIX="$workdir/prefix"
export WINEPREFIX="$QVX_WINEPREFIX"
export WINEDEBUG=-all
unset WAYLAND_DISPLAY
drive_c="$WINEPREFIX/drive_c"
# Names outside every ANSI code page, one character beyond the BMP: typed
# into the dialogs, they must reach the plug-in and its run whole.
export_folder_name="export Ünï Жук 出力 🎛"
export_folder="$drive_c/$export_folder_name"
# On drive C: too, so that the bank's path, which the first strip shows whole
# below 100 characters, is as short wherever the build folder lies.
bank_folder_name="Banks Jörg Дмитрий 音色 🎹"
bank_folder="$drive_c/$bank_folder_name"
# Wine takes file names and typed text in the locale's charset: UTF-8.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
host_class='^editor_window_host\.exe$'

. "$(dirname "$0")/../lib/x_session.sh"

host_pid=""
on_exit() {
    if [ -n "$host_pid" ]; then kill "$host_pid" 2>/dev/null || true; fi
    wineserver -k 2>/dev/null || true
}
x_session_on_exit on_exit

# dialog_field TITLE CONTROL_ID: the text of a field of a dialog on screen.
dialog_field() { timeout 30 "$wine_run" "$field_probe" "$@"; }

# editor_message_box OLD: a message box of the host's process.
editor_message_box() { find_message_box "$host_class" "$1"; }
message_box_gone() { window_gone_by_id "$1"; }

# screenshot_matches NAME: a screenshot of the editor into WORKDIR/NAME.png,
# held against the golden render.
screenshot_matches() {
    timeout 10 import -window "$editor" "$workdir/$1.png" 2>/dev/null &&
        timeout 30 "$wine_run" "$checker" "$golden" "$workdir/$1.png" >"$workdir/check.log" 2>&1
}

x_session_start 1024x768

# The first Wine program also creates the prefix.
bank="$bank_folder/demo.fxb"
# make_demo_bank takes plain names only: the bank moves in afterwards, once
# the prefix and its drive C: are there.
timeout 120 "$wine_run" "$make_demo_bank" "$workdir/demo.fxb" && mkdir -p "$bank_folder" &&
    mv "$workdir/demo.fxb" "$bank" ||
    give_up "make_demo_bank did not write $bank"
timeout 120 "$wine_run" "$qvxconvert" -q -o "$workdir/expected" "$bank" || give_up "qvxconvert did not convert $bank"
[ "$(count_patches "$workdir/expected")" -eq 128 ] || give_up "qvxconvert wrote $(count_patches "$workdir/expected") patch files, not 128"
[ "$(count_patches "$drive_c")" -eq 0 ] || give_up "drive_c of the new prefix already holds patch files"
mkdir "$export_folder"
note "bank and reference patches written"

"$wine_run" "$host" "$plugin" 180 >"$workdir/host.log" 2>&1 &
host_pid=$!
wait_until 60 "editor window" find_window "QVX Editor Host"
editor=$found
note "editor window $editor open"

# The window paints at its first idles: retry until the picture settles.
wait_until 15 "editor picture matching $golden" screenshot_matches editor
note "editor picture matches the golden render"

click_in "$editor" 39 210  # SET EXPORT FOLDER
choose_export_folder "$export_folder_name"
note "export folder C:\\$export_folder_name chosen in the folder dialog"

click_in "$editor" 39 110  # SET ORIGINAL FILES
bank_for_windows="C:\\$bank_folder_name\\demo.fxb"
choose_bank "$bank_for_windows"
note "bank $bank_for_windows chosen in the open-file dialog"

click_in "$editor" 39 310  # CONVERT
wait_until 20 "\"Started Converting\" message box" editor_message_box none
started_box=$found
[ "$(count_patches "$export_folder")" -eq 0 ] || give_up "patch files were written before \"Started Converting\" was confirmed"
press_keys "$started_box" key Return
note "\"Started Converting\" confirmed"

wait_until 120 "finish message box" editor_message_box "$started_box"
finished_box=$found
written=$(count_patches "$export_folder")
[ "$written" -eq 128 ] || give_up "the finish message came with $written patch files in the export folder, not 128"
[ "$(count_patches "$drive_c")" -eq 0 ] || give_up "patch files went to C:\\, not to the chosen export folder"
press_keys "$finished_box" key Return
wait_until 15 "end of the finish message box" message_box_gone "$finished_box"
note "finish message confirmed"

# The dialog and the boxes lay over the editor: it must have painted itself
# anew where they were.
wait_until 15 "editor picture matching $golden after the dialogs" screenshot_matches editor-after-conversion
note "editor picture still matches the golden render"

same_patches "$workdir/expected" "$export_folder"

# Closing the window closes the editor and the effect; the host must end cleanly.
press_keys "$editor" key alt+F4
wait_for_end 20 "the host, its window closed," "$host_pid"
host_pid=""
note "passed"

#!/bin/sh
# lmms_editor_test.sh DLL MAKE_DEMO_BANK QVXCONVERT CHECKER FIELD_PROBE GOLDEN WORKDIR
#
# The converter's editor in a real host's GUI: Debian's 32-bit LMMS on a
# virtual X server loads the 32-bit module as a VeSTige instrument. The test opens the instrument's window, shows the editor with
# VeSTige's "Show/hide GUI", holds its picture against the golden render,
# chooses the export folder in the folder dialog (from the keyboard) and a
# bank in the open-file dialog (typing its path), converts with both message
# boxes answered, and compares the 128 patch files with what qvxconvert
# writes for the same bank. It then hides the editor and quits LMMS, whose
# question about the unsaved project is answered.
#
# The bank's folder and the export folder are named with accented Latin,
# Cyrillic, CJK and an emoji, so the paths go through the dialogs, the
# plug-in and the command line as Unicode.
#
#   DLL             the 32-bit plug-in module
#   MAKE_DEMO_BANK, QVXCONVERT   the build's 32-bit Windows programs
#   CHECKER         editor_screenshot_check.exe
#   FIELD_PROBE     dialog_field_probe.exe
#   GOLDEN          the golden render of the editor
#   WORKDIR         emptied; receives HOME, the Wine prefix, logs, screenshots
#
# Every step is bounded and waits on windows, not on fixed sleeps: Wine's
# dialogs stay for a moment after the key that closes them. A failure leaves
# a screenshot of the whole screen in WORKDIR/failure.png.
# Exit status: 0 passed, 1 failed, 2 wrong use, 77 skipped (tools missing).
set -eu

if [ $# -ne 7 ]; then
    echo "usage: $0 DLL MAKE_DEMO_BANK QVXCONVERT CHECKER FIELD_PROBE GOLDEN WORKDIR" >&2
    exit 2
fi
absolute() { (cd "$(dirname "$1")" && printf '%s/%s' "$(pwd)" "$(basename "$1")"); }
dll=$(absolute "$1") make_demo_bank=$(absolute "$2") qvxconvert=$(absolute "$3")
checker=$(absolute "$4") field_probe=$(absolute "$5") golden=$(absolute "$6") workdir=$7

. "$(dirname "$0")/../lib/test_preamble.sh"
. "$(dirname "$0")/lmms_setup.sh"
require_tools "scripts/install-lmms.sh, scripts/install-e2e-deps.sh" lmms Xvfb xdotool xwininfo import wine wineserver timeout
[ -x "$lmms_vst_server" ] || {
    echo "skipped: LMMS's VST server is missing (scripts/install-lmms.sh)"
    exit 77
}

fresh_workdir
. "$(dirname "$0")/../lib/x_session.sh"

lmms_environment "$workdir"
# Wine takes file names and typed text in the locale's charset: UTF-8.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
mkdir -p "$HOME/Documents/lmms"
drive_c="$WINEPREFIX/drive_c"

# Names outside every ANSI code page, one character beyond the BMP.
bank_folder_name="Banks Jörg Дмитрий 音色 🎹"
export_folder_name="export Ünï Жук 出力 🎛"
bank_folder="$drive_c/$bank_folder_name"
export_folder="$drive_c/$export_folder_name"

# dialog_field TITLE CONTROL_ID: the text of a field of a dialog on screen.
dialog_field() { timeout 30 wine "$field_probe" "$@"; }

lmms_pid=""
on_exit() {
    if [ -n "$lmms_pid" ]; then kill "$lmms_pid" 2>/dev/null || true; fi
    timeout 20 wineserver -k 2>/dev/null || true
}
x_session_on_exit on_exit

# LMMS's own settings: configured, silent, no autosave, the working folder
# present (otherwise it asks). VST editors in windows of their own: LMMS's
# default embedding shows all but the editor's last column and row, and
# keeps a line of a closed dialog's edge on it until the editor repaints
# there, which would hide what the pixel checks look for.
cat >"$HOME/.lmmsrc.xml" <<EOF
<?xml version="1.0"?>
<!DOCTYPE lmms-config-file>
<lmms version="1.2.2">
  <app configured="1" nomsgaftersetup="1" openlastproject="0" language="en"/>
  <mixer audiodev="Dummy (no sound output)" mididev="Dummy (no MIDI support)" framesperaudiobuffer="256"/>
  <paths workingdir="$HOME/Documents/lmms/"/>
  <ui enableautosave="0" vstembedmethod="none" oneinstrumenttrackwindow="0" vstalwaysontop="0"/>
  <tooltips disabled="1"/>
</lmms>
EOF

module="$workdir/plugin/$(basename "$dll")"
cp "$dll" "$module"
lmms_project "$workdir/project.mmp" "$module" Converter

# Larger than LMMS's window: a Wine window as large as the screen would be
# taken for a full-screen one, which holds the pointer.
x_session_start 1600x1200

cd "$workdir"
timeout 120 wineboot -i >wineboot.log 2>&1 || give_up "making the Wine prefix failed or timed out"
mkdir -p "$bank_folder" "$export_folder"
bank="$bank_folder/demo.fxb"
# make_demo_bank takes plain names only: the bank moves in afterwards.
timeout 60 wine "$make_demo_bank" "$drive_c/demo.fxb" >/dev/null 2>&1 && mv "$drive_c/demo.fxb" "$bank" ||
    give_up "make_demo_bank did not write $bank"
timeout 60 wine "$qvxconvert" -q -o "$workdir/expected" "$bank" >qvxconvert.log 2>&1 ||
    give_up "qvxconvert did not convert $bank: $(cat qvxconvert.log)"
[ "$(count_patches "$workdir/expected")" -eq 128 ] || give_up "qvxconvert wrote $(count_patches "$workdir/expected") patch files, not 128"
note "Wine prefix, bank and reference patches ready"

lmms_no_realtime
# Qt's subwindows as X windows of their own, so that xwininfo finds them.
export QT_USE_NATIVE_WINDOWS=1
# shellcheck disable=SC2086
timeout -k 5 150 $no_realtime lmms --allowroot --geometry 1400x1100+0+0 project.mmp >lmms.out 2>lmms.err &
lmms_pid=$!
lmms_window() { found=$(visible_windows --name ' - LMMS [0-9.]*$' | head -n 1) && [ -n "$found" ]; }
wait_until 30 "LMMS main window" lmms_window
plugin_loaded() { grep -q 'editor successfully created' lmms.err; }
wait_until 30 "plug-in loaded by LMMS's VST server" plugin_loaded
note "LMMS shows the project with the plug-in loaded"

# The track's instrument button, at a fixed place of the Song-Editor of a
# fresh LMMS, opens VeSTige's window: a subwindow of a fixed size.
# LMMS may still be busy with the plug-in and miss the first click: the
# button is pressed again when no window came within a few seconds.
instrument_window() { subwindow_of_size 262x466; }
opened_instrument_window() {
    click_at 173 190
    deadline_for_window=$(($(date +%s) + 3))
    until instrument_window; do
        [ "$(date +%s)" -lt "$deadline_for_window" ] || return 1
        sleep 0.2
    done
}
wait_until 20 "VeSTige's instrument window" opened_instrument_window
instrument_x=$found_x instrument_y=$found_y
note "VeSTige's window at $instrument_x, $instrument_y"

# "Show/hide GUI" lies at the same place in that window.
click_at $((instrument_x + 130)) $((instrument_y + 272))
editor_shown() { viewable_window_named "QVX_RE_Converter"; }
wait_until 20 "the plug-in's editor in LMMS" editor_shown
editor_x=$found_x editor_y=$found_y
note "editor shown at $editor_x, $editor_y"

# The editor's picture as the screen shows it, against the golden render.
screenshot_matches() {
    timeout 10 import -window root -crop "600x400+$editor_x+$editor_y" +repage "$workdir/$1.png" 2>/dev/null &&
        timeout 30 wine "$checker" "$golden" "$workdir/$1.png" >"$workdir/check.log" 2>&1
}
wait_until 15 "editor picture matching the golden render" screenshot_matches editor
note "editor picture matches the golden render"

editor_click() { click_at $((editor_x + $1)) $((editor_y + $2)); }

editor_click 39 210 # SET EXPORT FOLDER
choose_export_folder "$export_folder_name"
note "export folder chosen in the folder dialog"

editor_click 39 110 # SET ORIGINAL FILES
choose_bank "C:\\$bank_folder_name\\demo.fxb"
note "bank chosen in the open-file dialog"

editor_click 39 310 # CONVERT
server_class='^remotevstplugin\.exe$'
wait_until 20 "\"Started Converting\" message box" find_message_box "$server_class" none
started_box=$found
[ "$(count_patches "$export_folder")" -eq 0 ] || give_up "patch files were written before \"Started Converting\" was confirmed"
press_keys "$started_box" key Return
wait_until 90 "finish message box" find_message_box "$server_class" "$started_box"
finished_box=$found
written=$(count_patches "$export_folder")
[ "$written" -eq 128 ] || give_up "the finish message came with $written patch files in the export folder, not 128"
press_keys "$finished_box" key Return
wait_until 15 "end of the finish message box" window_gone_by_id "$finished_box"
note "converted between the two message boxes"

same_patches "$workdir/expected" "$export_folder"

# The dialogs lay over the editor; it shows the chosen paths in its strips.
wait_until 15 "editor picture matching the golden render after the dialogs" screenshot_matches editor-after
note "editor picture still matches, with both strips filled"

click_at $((instrument_x + 130)) $((instrument_y + 272))
editor_hidden() { ! viewable_window_named "QVX_RE_Converter"; }
wait_until 15 "editor hidden by \"Show/hide GUI\"" editor_hidden
note "editor hidden"

press_keys "$(visible_windows --name ' - LMMS [0-9.]*$' | head -n 1)" key ctrl+q
unsaved_question() { find_window "Project not saved"; }
wait_until 15 "LMMS's \"Project not saved\" question" unsaved_question
# Save has the focus; the next button is Discard.
press_keys "$found" key Tab space
wait_for_end 20 LMMS "$lmms_pid"
lmms_pid=""
note "passed"

#!/bin/sh
# lmms_render_test.sh DLL EXPECT
#
# Loads the 32-bit Windows plug-in DLL as the instrument of a small LMMS
# project, renders the project headless and decides whether the plug-in
# really loaded and ran. EXPECT is "loads" (pass only when it did) or "fails"
# (pass only when LMMS says that it could not load the module and got no
# unique ID from it: this is how the test shows that it catches a broken
# module).
#
# LMMS exits 0 even when a plug-in fails, so the verdict comes from what LMMS
# and its Wine-hosted VST server print, and from the rendered WAV:
#  - loaded: LMMS got the effect's unique ID ("unique ID: ...") and the
#    server reported the effect's pins ("inputs: N  output: M");
#  - failed: LMMS's "could not be loaded", the server's reasons (no entry
#    point, entry point returned null, not a VST module), or Wine's
#    "Unhandled ..." for an exception in the plug-in while it is loaded or
#    running (entry point, processing, events). LMMS stops its server at
#    quit without a word, so a fault while closing goes unseen here;
#  - ran: the render reached its end within the time limit and the WAV has
#    the whole song. A pass-through instrument gets silent input from the
#    host, so every sample must be exactly zero (a 32-bit float WAV, so that
#    no garbage hides below 16-bit resolution).
#
# Everything runs in a throw-away HOME and Wine prefix with Wine's null
# display driver, so no X server is needed; every step has a time limit.
# Exit status: 0 passed, 1 failed, 2 wrong use, 77 skipped (LMMS missing).

set -u

usage() {
    echo "usage: $0 DLL loads|fails" >&2
    exit 2
}
[ $# -eq 2 ] || usage
dll=$1
expect=$2
case "$expect" in loads | fails) ;; *) usage ;; esac

. "$(dirname "$0")/../lib/test_preamble.sh"
. "$(dirname "$0")/lmms_setup.sh"
require_tools scripts/install-lmms.sh lmms sox
[ -x "$lmms_vst_server" ] || {
    echo "skipped: LMMS's VST server is missing (scripts/install-lmms.sh)"
    exit 77
}
if [ "$expect" = loads ] && [ ! -f "$dll" ]; then give_up "no plug-in module at $dll"; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qvx-lmms.XXXXXX") || exit 1
cleanup() {
    timeout 20 wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

lmms_environment "$work"
unset DISPLAY

# The null display driver, in the registry before Wine first starts: with no
# X server, the VST server otherwise waits forever for a window.
printf '%s\n' 'WINE REGISTRY Version 2' '' '[Software\\Wine\\Drivers]' '"Graphics"="null"' \
    >"$WINEPREFIX/user.reg"

# A copy of the module under its own name, in the throw-away folder.
module="$work/plugin/$(basename "$dll")"
if [ -f "$dll" ]; then cp "$dll" "$module"; fi

# One bar at 120 BPM: 2 seconds of song, three notes for the instrument.
song_seconds=2
lmms_project "$work/project.mmp" "$module" "Plug-in under test" '        <pattern type="1" name="" pos="0" len="192" steps="16" muted="0">
          <note key="57" vol="100" pan="0" pos="0" len="48"/>
          <note key="60" vol="100" pan="0" pos="48" len="48"/>
          <note key="64" vol="100" pan="0" pos="96" len="48"/>
        </pattern>'

cd "$work" || exit 1
started=$(date +%s)
if ! timeout -k 10 120 wineboot -i >wineboot.log 2>&1; then
    cat wineboot.log
    give_up "making the Wine prefix failed or timed out"
fi
prefix_ready=$(date +%s)

lmms_no_realtime
# shellcheck disable=SC2086
timeout -k 10 120 $no_realtime lmms --allowroot render project.mmp -o render.wav -f wav -a -x 1 >lmms.out 2>lmms.err
lmms_status=$?
rendered=$(date +%s)

# LMMS draws its progress bar with carriage returns; keep only the messages.
tr '\r' '\n' <lmms.err | grep -v '^|' | grep -v '^[[:space:]]*$' >messages.txt
grep -v '^[[:space:]]*$' lmms.out >>messages.txt

echo "LMMS exit status $lmms_status; seconds: Wine prefix $((prefix_ready - started)), render $((rendered - prefix_ready))"
echo "--- LMMS and its VST server printed:"
sed 's/^/  /' messages.txt
echo "---"

# Why the plug-in counts as not loaded (or crashed), and why the render does
# not show it running; both empty when it loaded and ran.
load_problems=""
run_problems=""
add_load_problem() { load_problems="$load_problems
  - $1"; }
add_run_problem() { run_problems="$run_problems
  - $1"; }

grep -q '^unique ID: [^[:space:]]' messages.txt || add_load_problem "LMMS received no unique ID from the plug-in"
grep -q 'inputs: [0-9]*  *output: [0-9]*' messages.txt || add_load_problem "the VST server reported no inputs and outputs"
for failure in 'could not be loaded' 'could not find entry point' 'mainEntry procedure returned NULL' \
    'File is not a VST plugin' 'Plugin UniqID not match' 'Unhandled'; do
    if grep -q "$failure" messages.txt; then add_load_problem "printed: $(grep -m1 "$failure" messages.txt)"; fi
done

if [ "$lmms_status" -ne 0 ]; then
    add_run_problem "LMMS ended with status $lmms_status (124 or 137: timed out)"
fi
grep -q '^Done' lmms.out || add_run_problem "LMMS did not finish the render"
if [ ! -s render.wav ]; then
    add_run_problem "no WAV was written"
elif ! channels=$(sox --i -V1 -c render.wav 2>/dev/null); then
    add_run_problem "the WAV cannot be read"
else
    seconds=$(sox --i -V1 -D render.wav)
    rate=$(sox --i -V1 -r render.wav)
    echo "WAV: $channels channels, $rate Hz, $seconds s"
    [ "$channels" -eq 2 ] || add_run_problem "the WAV has $channels channels, not 2"
    awk -v s="$seconds" -v min="$song_seconds" 'BEGIN { exit !(s >= min) }' ||
        add_run_problem "the WAV holds $seconds s, less than the song's $song_seconds s"
    nonzero_bytes=$(sox -V1 render.wav -t raw - 2>/dev/null | tr -d '\000' | wc -c)
    [ "$nonzero_bytes" -eq 0 ] ||
        add_run_problem "the WAV is not silent ($nonzero_bytes non-zero bytes), though its input was silent"
fi

if [ "$expect" = loads ]; then
    [ -z "$load_problems$run_problems" ] || fail "the plug-in did not load and run in LMMS:$load_problems$run_problems"
    finish "PASSED: the plug-in loaded in LMMS and the render ran through it"
fi

if [ -z "$load_problems" ] || grep -q '^unique ID: [^[:space:]]' messages.txt; then
    fail "the plug-in was expected to be rejected, but it loaded:$load_problems$run_problems"
    finish ""
fi
# The rejection counts in LMMS's own words, naming this module: a host that
# stopped or hung before it looked at the module says nothing of the kind.
# LMMS may still end badly after that (it has aborted with status 134 while
# stopping its threads), which takes nothing from what it said.
rejection=$(grep -m1 -F "The VST plugin $module could not be loaded" messages.txt || true)
if [ -z "$rejection" ]; then
    fail "LMMS did not say that it rejected $module, so nothing shows that it looked at it:$load_problems$run_problems"
    finish ""
fi
if [ -n "$run_problems" ]; then
    echo "after the rejection, the render did not go through (not held against the module):$run_problems"
fi
finish "PASSED: LMMS rejected the module: \"$rejection\"; the other signs:$load_problems"

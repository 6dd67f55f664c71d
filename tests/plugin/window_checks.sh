#!/bin/sh
# Runs aplugin_window_checks under Wine on a virtual X server of its own:
# window_checks.sh WINE CHECKS PLUGIN MAKE_DEMO_BANK OPEN_PROBE WORKDIR MAKE_TEST_PACK QVXCONVERT
# Exits 77 (skipped) when the X tools are missing (scripts/install-e2e-deps.sh).
set -eu
if [ $# -ne 8 ]; then
    echo "usage: $0 WINE CHECKS PLUGIN MAKE_DEMO_BANK OPEN_PROBE WORKDIR MAKE_TEST_PACK QVXCONVERT" >&2
    exit 2
fi
wine_run=$1 checks=$2 plugin=$3 make_demo_bank=$4 open_probe=$5 workdir=$6 make_test_pack=$7 convert=$8
. "$(dirname "$0")/../lib/test_preamble.sh"
require_tools "scripts/install-e2e-deps.sh installs it" Xvfb xdotool xwininfo import timeout wineserver
fresh_workdir
. "$(dirname "$0")/../lib/x_session.sh"

# A prefix of our own: Wine's desktop belongs to the first program of a
# prefix's session, and tests without a display share the common one. The
# checks' file association stays in it too.
export QVX_WINEPREFIX="$workdir/prefix"
export WINEPREFIX="$QVX_WINEPREFIX"
checks_pid=""
on_exit() {
    if [ -n "$checks_pid" ]; then kill "$checks_pid" 2>/dev/null || true; fi
    WINEPREFIX="$QVX_WINEPREFIX" timeout 20 wineserver -k 2>/dev/null || true
}
x_session_on_exit on_exit

x_session_start 1024x768
# The first Wine program also makes the prefix.
timeout 120 "$wine_run" "$make_demo_bank" "$workdir/demo.fxb" >/dev/null || give_up "make_demo_bank did not write the bank"
# The pack, and what qvxconvert writes for its unpacked folder and for the
# zip of 300 programs.
timeout 120 "$wine_run" "$make_test_pack" "$workdir/pack" >/dev/null || give_up "make_test_pack did not write the pack"
timeout 120 "$wine_run" "$convert" -q -r -o "$workdir/pack/expected" "$workdir/pack/pack" >/dev/null ||
    give_up "qvxconvert did not convert the unpacked pack"
timeout 120 "$wine_run" "$convert" -q -o "$workdir/pack/programs300-expected" "$workdir/pack/programs300.zip" >/dev/null ||
    give_up "qvxconvert did not convert the zip of 300 programs"
# Waited for here rather than under timeout: checks that hang leave the
# screenshot of their windows while they are still on screen.
"$wine_run" "$checks" "$plugin" "$workdir/demo.fxb" "$open_probe" "$workdir/pack" &
checks_pid=$!
wait_for_end 240 "the window checks" "$checks_pid"
checks_pid=""

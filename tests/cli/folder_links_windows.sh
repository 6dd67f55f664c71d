#!/bin/sh
# qvxconvert.exe -r under Wine: a link to a folder, which Wine shows as a
# plain folder, is left out and named once, and the exit status stays 0; a
# folder given as an argument through a link is taken.
#
# folder_links_windows.sh QVXCONVERT MAKE_DEMO_BANK WORKDIR EMULATOR
set -eu
convert=$1 make_demo_bank=$2 workdir=$3 emulator=$4
rm -rf "$workdir" && mkdir -p "$workdir" && cd "$workdir"
$emulator "$make_demo_bank" demo.fxb >/dev/null
mkdir -p tree/sub elsewhere
cp demo.fxb tree/sub/a.fxb && cp demo.fxb elsewhere/b.fxb
ln -s ../elsewhere tree/linked
ln -s tree tree-link

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
status=0
$emulator "$convert" -l -r tree >listing.txt 2>stderr.txt || status=$?
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
[ "$(tr -d '\r' <stderr.txt)" = 'qvxconvert: tree\linked: a link to a folder; left out, not followed' ] ||
    fail "stderr: $(cat stderr.txt)"
[ "$(grep -c '^tree\\sub\\a\.fxb	' listing.txt)" -eq 128 ] || fail "tree\\sub\\a.fxb is not listed"
! grep -q 'b\.fxb' listing.txt || fail "the linked folder was followed"
status=0
$emulator "$convert" -l -r tree-link >listing.txt 2>stderr.txt || status=$?
[ "$status" -eq 0 ] || fail "through a link given as the argument: exit status $status"
[ "$(grep -c '^tree-link\\sub\\a\.fxb	' listing.txt)" -eq 128 ] || fail "through a link given as the argument: $(head -3 listing.txt)"

if [ "$failures" -gt 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "links to folders left out and named"

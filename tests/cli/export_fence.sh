#!/bin/bash
# Nothing outside the export folder is written, whatever stands in it or
# happens to it during a run:
#  - a bank's own folder that is a link (to a folder outside, or nowhere) is
#    not followed: that bank's patches are not written and the link is
#    named; the other banks are written (exit 1);
#  - an export folder renamed away during a run, a link to a folder outside
#    put in its place: the run goes on writing into the folder it opened,
#    and says that its folder disappeared (exit 1);
#  - an export folder whose path is a few bytes short of the system's limit
#    takes a rerun and a rewrite as well as a fresh run;
#  - on a file system that cannot make unnamed files (a preloaded shim makes
#    it so), a run's temporary files are never taken by the sweeps of other
#    runs into the same folder while it writes them;
#  - a patch file that another run puts in place after this run listed the
#    folder is neither lost nor mixed: it ends up whole, of one run or the
#    other.
# Each case checks that everything outside its export folder is as before.
# Under Wine (EMULATOR given) only what a Windows run can meet is tried.
#
# export_fence.sh QVXCONVERT MAKE_DEMO_BANK WORKDIR [EMULATOR [NO_TMPFILE_SHIM]]
set -u
convert="$1" make_demo="$2" emulator="${4:-}" shim="${5:-}"
rm -rf "$3" && mkdir -p "$3" && cd "$3" || exit 1
$emulator "$make_demo" demo.fxb >/dev/null || exit 1
$emulator "$make_demo" --library 12 library >/dev/null || exit 1

. "$(dirname "$0")/../lib/test_preamble.sh"
# Windows programs end their lines with CR LF: the checks see LF.
run() {
    $emulator "$convert" "$@" >stdout.raw 2>stderr.raw && status=0 || status=$?
    tr -d '\r' <stdout.raw >stdout.txt
    tr -d '\r' <stderr.raw >stderr.txt
}
# Every entry below the work folder except those of the export folder $1:
# path, type, size, time and checksum, links with their targets.
outside_state() {
    find . -mindepth 1 -path "./$1" -prune -o -path ./stdout.raw -prune -o -path ./stderr.raw -prune -o \
        -path ./stdout.txt -prune -o -path ./stderr.txt -prune -o -path ./outside.before -prune -o \
        -path ./outside.after -prune -o -printf '%p\t%y\t%s\t%T@\t%l\n' | LC_ALL=C sort
    find . -path "./$1" -prune -o -type f -name '*.repatch' -print0 | xargs -0 -r sha1sum | LC_ALL=C sort
}
expect_outside_unchanged() {
    outside_state "$1" >outside.after
    cmp -s outside.before outside.after || fail "outside $1 changed: $(diff outside.before outside.after | head -6)"
}

# A folder outside every export folder, with a patch of the user's and what
# looks like another run's abandoned temporary file.
mkdir outside
echo "the user's own" >"outside/Deep Sub.repatch"
echo "not ours" >"outside/.Deep Sub.repatch.1-2.tmp"

case_name="a bank's folder that is a link to a folder outside"
mkdir out-link
ln -s ../outside out-link/demo
ln -s ../no-such-folder "out-link/bank 2"
outside_state out-link >outside.before
run --per-bank -o out-link demo.fxb library/"bank 1.fxb" library/"bank 2.fxb"
[ "$status" -eq 1 ] || fail "exit status $status"
# A Windows run joins the bank's folder to the export folder with its own
# separator.
grep -qx "qvxconvert: out-link[/\\]demo is a link; not followed" stderr.txt || fail "stderr: $(head -3 stderr.txt)"
grep -qx "qvxconvert: out-link[/\\]bank 2 is a link; not followed" stderr.txt || fail "stderr: $(head -3 stderr.txt)"
[ "$(find "out-link/bank 1" -name '*.repatch' | wc -l)" -eq 128 ] || fail "the other bank was not written"
[ -L out-link/demo ] && [ -L "out-link/bank 2" ] || fail "a link was replaced"
[ ! -e no-such-folder ] || fail "the dangling link's target was made"
expect_outside_unchanged out-link

if [ -z "$emulator" ]; then
    case_name="an export folder renamed away and replaced by a link during the run"
    # The run is stopped once its first patches are there, the folder is
    # moved and a link put in its place, and the run goes on.
    outside_state out-moved >outside.before
    swapped=no
    for attempt in 1 2 3; do
        rm -rf out-swap out-moved
        "$convert" -j 1 -o out-swap library >stdout.txt 2>stderr.txt &
        pid=$!
        while kill -0 "$pid" 2>/dev/null && [ ! -e "out-swap/Deep Sub.repatch" ]; do :; done
        if kill -STOP "$pid" 2>/dev/null; then
            if [ "$(find out-swap -name '*.repatch' | wc -l)" -lt 1536 ]; then
                mv out-swap out-moved && ln -s outside out-swap && swapped=yes
            fi
            kill -CONT "$pid"
        fi
        wait "$pid" && status=0 || status=$?
        [ "$swapped" = yes ] && break
    done
    if [ "$swapped" = yes ]; then
        [ "$status" -eq 1 ] || fail "exit status $status"
        grep -qxF "qvxconvert: export folder out-swap disappeared during the run" stderr.txt ||
            fail "stderr: $(head -3 stderr.txt)"
        [ "$(find out-moved -name '*.repatch' | wc -l)" -eq 1536 ] ||
            fail "$(find out-moved -name '*.repatch' | wc -l) of 1536 patches in the folder the run opened"
        rm out-swap
        expect_outside_unchanged out-moved
    else
        fail "the run always ended before its folder could be moved"
    fi
    rm -f out-swap

    case_name="an export folder whose path is 4,070 bytes long"
    long=out-long
    while [ ${#long} -lt 3816 ]; do long="$long/$(printf 'd%.0s' {1..253})"; done
    long="$long/$(printf 'e%.0s' $(seq $((4069 - ${#long}))))"
    [ ${#long} -eq 4070 ] || fail "the path is ${#long} bytes long"
    outside_state out-long >outside.before
    run -o "$long" demo.fxb
    [ "$status" -eq 0 ] || fail "fresh run: exit status $status: $(head -2 stderr.txt)"
    run -o "$long" demo.fxb
    [ "$status" -eq 0 ] && grep -q "128 patches up to date" stdout.txt ||
        fail "rerun: exit status $status: $(cat stdout.txt stderr.txt | head -2)"
    run --product-id org.example.Other -o "$long" demo.fxb
    [ "$status" -eq 0 ] && grep -q "128 patches written" stdout.txt ||
        fail "rewrite: exit status $status: $(cat stdout.txt stderr.txt | head -2)"
    [ -z "$(find out-long -name '*.tmp' -o -name '*.new')" ] || fail "temporary files left"
    expect_outside_unchanged out-long
    rm -rf out-long
fi

if [ -n "$shim" ]; then
    case_name="temporary files without O_TMPFILE beside the sweeps of other runs"
    # Every run into a folder sweeps it first; here runs sweep it without
    # pause while one writes a bank's patches, each of them made through a
    # named temporary file and held back right after it is made.
    mkdir out-sweep
    echo "not a bank" >junk.fxb
    outside_state out-sweep >outside.before
    # The shim is loaded first, which a sanitizer build would refuse.
    LD_PRELOAD="$shim" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "$convert" -j 2 -o out-sweep demo.fxb >stdout.txt 2>stderr.txt &
    writer=$!
    sweeps=0
    while kill -0 "$writer" 2>/dev/null; do
        "$convert" -q -o out-sweep junk.fxb >/dev/null 2>&1
        sweeps=$((sweeps + 1))
    done
    wait "$writer" && status=0 || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status after $sweeps sweeps: $(head -2 stderr.txt)"
    [ "$sweeps" -ge 3 ] || fail "only $sweeps sweeps ran beside the writer"
    [ "$(find out-sweep -name '*.repatch' | wc -l)" -eq 128 ] || fail "not every patch is there"
    [ -z "$(find out-sweep -name '.*')" ] || fail "left behind: $(find out-sweep -name '.*' | head -3)"
    expect_outside_unchanged out-sweep
fi

case_name="patches put in place by another run after this one listed the folder"
# Two runs into one folder with other bytes under the same names, at once
# and again: every file is whole, the bytes of one run or of the other.
mkdir out-both
# What each run writes alone.
$emulator "$convert" -q -o ref-first library >/dev/null
$emulator "$convert" -q --product-id org.example.Other -o ref-second library >/dev/null
outside_state out-both >outside.before
for round in 1 2 3; do
    $emulator "$convert" -j 4 -o out-both library >/dev/null 2>first.err &
    first=$!
    $emulator "$convert" -j 4 --product-id org.example.Other -o out-both library >/dev/null 2>second.err &
    second=$!
    wait "$first" || fail "first run, round $round: $(head -2 first.err)"
    wait "$second" || fail "second run, round $round: $(head -2 second.err)"
done
rm -f first.err second.err
[ "$(find out-both -name '*.repatch' | wc -l)" -eq 1536 ] || fail "$(find out-both -name '*.repatch' | wc -l) of 1536"
mixed=0
for file in out-both/*.repatch; do
    name=${file#out-both/}
    cmp -s "$file" "ref-first/$name" || cmp -s "$file" "ref-second/$name" || mixed=$((mixed + 1))
done
[ "$mixed" -eq 0 ] || fail "$mixed files hold the bytes of neither run"
[ -z "$(find out-both -name '.*')" ] || fail "left behind: $(find out-both -name '.*' | head -3)"
expect_outside_unchanged out-both

finish "all export folder cases passed"

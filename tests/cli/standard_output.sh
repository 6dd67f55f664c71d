#!/bin/bash
# Output that cannot be written is an error, named on stderr, exit status 1;
# a reader that stops reading early is not.
#
# standard_output.sh QVXCONVERT MAKE_DEMO_BANK WORKDIR
set -u
convert="$1"
rm -rf "$3" && mkdir -p "$3" && cd "$3" || exit 1
"$2" demo.fxb >/dev/null && "$2" --library 8 library >/dev/null || exit 1

failures=0
fail() {
    echo "FAIL [$case_name]: $*"
    failures=$((failures + 1))
}

# expect_write_error NAME ARGS...: stdout into a full device.
expect_write_error() {
    case_name="$1"
    shift
    "$convert" "$@" >/dev/full 2>stderr.txt
    status=$?
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    [ "$(cat stderr.txt)" = "qvxconvert: write error: No space left on device" ] || fail "stderr: $(cat stderr.txt)"
}

expect_write_error "a listing into a full device" -l demo.fxb
expect_write_error "a summary line into a full device" -o out-full demo.fxb
[ "$(find out-full -name '*.repatch' | wc -l)" -eq 128 ] || fail "the patches were not all written"
expect_write_error "help into a full device" --help

# A listing far longer than a pipe holds, read for its first line only. With
# SIGPIPE as it comes, the command ends on it as commands do (status 141,
# no message); with SIGPIPE ignored, the failed write is not reported and the
# run's own status stands. Either way the report file is whole, as it is
# written before the listing.
"$2" --library 40 biglibrary >/dev/null || exit 1
# A shell started with SIGPIPE ignored cannot restore it for its commands.
sigpipe_ignored_here() {
    mask="$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status 2>/dev/null)"
    [ -n "$mask" ] && [ $((0x$mask & 0x1000)) -ne 0 ]
}
for sigpipe in default ignored; do
    case_name="a closed pipe, SIGPIPE $sigpipe"
    if [ "$sigpipe" = default ] && sigpipe_ignored_here; then
        echo "SKIP $case_name: this test was started with SIGPIPE ignored"
        continue
    fi
    rm -f report.json
    first="$(
        [ "$sigpipe" = ignored ] && trap '' PIPE
        "$convert" -l --report report.json biglibrary 2>stderr.txt | head -n 1
        echo "${PIPESTATUS[0]}" >status.txt
    )"
    expected=141
    [ "$sigpipe" = ignored ] && expected=0
    [ "$(cat status.txt)" -eq "$expected" ] || fail "exit status $(cat status.txt), expected $expected"
    [ "$first" = "$(printf 'file\tprogram\tname\tversion\tpatch')" ] || fail "first line: $first"
    [ ! -s stderr.txt ] || fail "stderr: $(cat stderr.txt)"
    [ "$(tail -n 2 report.json)" = "$(printf '  "exit_status": 0\n}')" ] || fail "the report is not whole"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "write errors noticed, closed pipes quiet"

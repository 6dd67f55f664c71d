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

# A listing longer than a pipe holds, read for its first line only: with
# SIGPIPE as it comes (the command ends quietly on it) and ignored (the
# write fails with EPIPE, which is not reported either).
case_name="a closed pipe"
first="$("$convert" -l library 2>stderr.txt | head -n 1)"
[ "$first" = "$(printf 'file\tprogram\tname\tversion\tpatch')" ] || fail "first line: $first"
[ ! -s stderr.txt ] || fail "stderr: $(cat stderr.txt)"
case_name="a closed pipe, SIGPIPE ignored"
(
    trap '' PIPE
    "$convert" -l library 2>stderr.txt | head -n 1 >/dev/null
    exit "${PIPESTATUS[0]}"
)
status=$?
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
[ ! -s stderr.txt ] || fail "stderr: $(cat stderr.txt)"

if [ "$failures" -gt 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "write errors noticed, closed pipes quiet"

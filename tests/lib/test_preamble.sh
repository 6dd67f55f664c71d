# Shared by the tests that need tools beyond the build's, a work folder of
# their own, or many checks in one run. Sourced, not run.

# require_tools HINT TOOL...: skips the test (status 77) when a tool is
# missing; HINT says which script installs it.
require_tools() {
    hint=$1
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is missing ($hint)"
            exit 77
        fi
    done
}

# fresh_workdir: $workdir emptied, made again and named by its absolute path.
# The screenshot of a failed run in it is kept beside it, as
# WORKDIR.earlier-failure.png, so that a second run does not wipe it.
fresh_workdir() {
    if [ -f "$workdir/failure.png" ]; then mv -f "$workdir/failure.png" "${workdir%/}.earlier-failure.png"; fi
    rm -rf "$workdir"
    mkdir -p "$workdir"
    workdir=$(cd "$workdir" && pwd)
}

# The one way a shell test fails, in two strengths.
# fail WHAT [FILE]: counts a failure and goes on, "FAIL [CASE]: WHAT" while
# $case_name is set, else "FAIL: WHAT"; FILE, when given, is shown indented.
failures=0
case_name=""
fail() {
    if [ -n "$case_name" ]; then
        printf 'FAIL [%s]: %s\n' "$case_name" "$1"
    else
        printf 'FAIL: %s\n' "$1"
    fi
    if [ -n "${2:-}" ] && [ -f "$2" ]; then sed 's/^/  /' "$2"; fi
    failures=$((failures + 1))
}

# give_up WHAT: for a test that cannot go on (a window that never came):
# says so on stderr, runs $give_up_hook (the window tests take a screenshot
# there), and ends the test with status 1.
give_up_hook=""
give_up() {
    printf 'FAILED: %s\n' "$1" >&2
    if [ -n "$give_up_hook" ]; then "$give_up_hook"; fi
    exit 1
}

# check GOT EXPECTED WHAT: a failure, with what differs, unless GOT is
# EXPECTED.
check() {
    if [ "$1" != "$2" ]; then
        fail "$3"
        printf '  expected: %s\n  got:      %s\n' "$2" "$1"
    fi
}

# finish PASSED: the one summary. With failures their number and status 1;
# otherwise PASSED and status 0.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures failures"
        exit 1
    fi
    echo "$1"
    exit 0
}

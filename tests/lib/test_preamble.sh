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
fresh_workdir() {
    rm -rf "$workdir"
    mkdir -p "$workdir"
    workdir=$(cd "$workdir" && pwd)
}

# check GOT EXPECTED WHAT: counts a failure in $failures, and says what
# differs, unless GOT is EXPECTED.
failures=0
check() {
    if [ "$1" != "$2" ]; then
        printf 'FAILED: %s\n  expected: %s\n  got:      %s\n' "$3" "$2" "$1"
        failures=$((failures + 1))
    fi
}

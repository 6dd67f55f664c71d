# Shared by the tests that need tools beyond the build's and a work folder
# of their own. Sourced, not run.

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

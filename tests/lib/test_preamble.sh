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
fresh_workdir() {
    rm -rf "$workdir"
    mkdir -p "$workdir"
    workdir=$(cd "$workdir" && pwd)
}

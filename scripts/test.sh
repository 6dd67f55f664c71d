#!/bin/sh
# Builds everything and runs every test: natively (with the .deb installed,
# used and removed again), the web page in Chromium, Firefox and WebKit,
# under the sanitizers, and the 32-bit and 64-bit Windows builds under Wine,
# and the 32-bit plug-in in a real host.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
./scripts/install-lmms.sh
./scripts/install-e2e-deps.sh
./scripts/install-web-deps.sh

echo "== layout"
./scripts/check-format.sh

echo "== include cycles"
./scripts/check-include-cycles.sh

echo "== layers"
./scripts/check-layers.sh

jobs="$(nproc 2>/dev/null || echo 2)"

# run_tests PRESET [RETRY_LABEL]: every test of the preset once. With
# RETRY_LABEL, failed tests of that label get one more run, each named
# here; a failure of any other test stands. Windows programs' windows under
# Wine on a virtual X server, and LMMS, now and then miss a beat on a loaded
# machine; nothing else gets a second chance to hide a fault.
run_tests() {
    status=0
    ctest --preset "$1" -j "$jobs" --timeout 300 || status=$?
    [ "$status" -ne 0 ] && [ -n "${2:-}" ] || return "$status"
    failed_list="build/$1/Testing/Temporary/LastTestsFailed.log"
    [ -s "$failed_list" ] || return "$status"
    retryable=$(ctest --preset "$1" -N -L "^$2\$" | sed -n 's/^ *Test *#[0-9]*: //p')
    not_retried=""
    for name in $(sed 's/^[0-9]*://' "$failed_list"); do
        printf '%s\n' "$retryable" | grep -qxF "$name" || not_retried="$not_retried $name"
    done
    if [ -n "$not_retried" ]; then
        echo "== $1: failed, and not labelled $2, so not run again:$not_retried"
        return "$status"
    fi
    echo "== $1: a second run for the $2 tests that failed: $(sed 's/^[0-9]*://' "$failed_list" | tr '\n' ' ')"
    ctest --preset "$1" -j "$jobs" --timeout 300 --rerun-failed
}

# build_preset PRESET: configures and builds it.
build_preset() {
    echo "== $1"
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

# The native build, its tests, and the .deb, which installs into the system
# and is removed again: not a CTest test, so that it never runs beside another.
native_step() {
    build_preset native
    run_tests native
    echo "== Debian package"
    bash tests/cli/deb_package.sh build/native
}

# The native tree again with clang and libc++, and without the file calls
# that only Linux has (O_TMPFILE, O_PATH): the build that a Mac makes from
# source, though no Mac runs it.
clang_step() {
    build_preset clang-libcxx
    run_tests clang-libcxx
}

# The page, compared with the native build's qvxconvert: so after native.
web_step() {
    echo "== wasm"
    ./scripts/web.sh
    ctest --preset wasm -j "$jobs" --timeout 300
}

sanitizer_step() {
    build_preset sanitize
    run_tests sanitize
}

fuzzing_step() {
    echo "== fuzz"
    ./scripts/fuzz.sh 60
}

# One Windows build under Wine; only its GUI tests may get a second run. The
# 64-bit build's release tests take the 32-bit module and the page from
# their installs, so the 32-bit step comes first.
windows_step() {
    build_preset "$1"
    if [ "$1" = mingw-x86_64 ]; then ./scripts/install-release-parts.sh; fi
    # Make the Wine prefix once, before tests start Wine side by side.
    ./scripts/wine-run wineboot --init >/dev/null 2>&1 || true
    run_tests "$1" gui
}

native_step
clang_step
web_step
sanitizer_step
fuzzing_step
windows_step mingw-i686
windows_step mingw-x86_64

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

for preset in native wasm sanitize fuzz mingw-i686 mingw-x86_64; do
    if [ "$preset" = fuzz ]; then
        echo "== fuzz"
        ./scripts/fuzz.sh 60
        continue
    fi
    if [ "$preset" = wasm ]; then
        # The page is compared with the native build's qvxconvert.
        echo "== wasm"
        ./scripts/web.sh
        ctest --preset wasm -j "$jobs" --timeout 300
        continue
    fi
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    case "$preset" in
        mingw-*)
            # Make the Wine prefix once, before tests start Wine side by side.
            ./scripts/wine-run wineboot --init >/dev/null 2>&1 || true
            run_tests "$preset" gui
            ;;
        *) run_tests "$preset" ;;
    esac
    if [ "$preset" = native ]; then
        # Installs into the system and removes again: not a CTest test, so
        # that it never runs beside another.
        echo "== Debian package"
        bash tests/cli/deb_package.sh build/native
    fi
done

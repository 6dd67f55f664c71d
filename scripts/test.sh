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
    # Wine under a virtual X server now and then misses a beat on a loaded
    # machine: there a failed test gets one more run.
    retry=""
    case "$preset" in
        mingw-*)
            retry="--repeat until-pass:2"
            # Make the Wine prefix once, before tests start Wine side by side.
            ./scripts/wine-run wineboot --init >/dev/null 2>&1 || true
            ;;
    esac
    # shellcheck disable=SC2086
    ctest --preset "$preset" -j "$jobs" --timeout 300 $retry
    if [ "$preset" = native ]; then
        # Installs into the system and removes again: not a CTest test, so
        # that it never runs beside another.
        echo "== Debian package"
        bash tests/cli/deb_package.sh build/native
    fi
done

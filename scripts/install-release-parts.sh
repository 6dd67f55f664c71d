#!/bin/sh
# Installs the parts of the Windows release that the 32-bit build and the
# page's build make (their install component release_part) into
# build/release-parts/, where the 64-bit build's zip and installer take them.
# Run after both builds.
set -eu
cd "$(dirname "$0")/.."

rm -rf build/release-parts
cmake --install build/mingw-i686 --component release_part --prefix build/release-parts/32-bit >/dev/null
cmake --install build/wasm --component release_part --prefix build/release-parts/web >/dev/null

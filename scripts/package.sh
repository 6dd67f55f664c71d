#!/bin/sh
# Builds both Windows plug-ins and qvxconvert.exe and makes the release zip
# and the installer in build/mingw-x86_64/ (the modules with the help page
# beside each, the web page, qvxconvert.exe and READ ME FIRST.txt), and the
# Debian package of qvxconvert in build/native/.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686 --target QVX_RE_Converter -j "$jobs"
# The web page (build/web/) goes into the zip too.
./scripts/web.sh >/dev/null
cmake --preset mingw-x86_64 >/dev/null
cmake --build --preset mingw-x86_64 --target package -j "$jobs"
cmake --build --preset mingw-x86_64 --target installer -j "$jobs"
cmake --preset native >/dev/null
cmake --build --preset native --target qvxconvert -j "$jobs"
(cd build/native && cpack -G DEB)

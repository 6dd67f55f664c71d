#!/bin/sh
# Installs what the build and the tests need, from Debian's packages.
# Safe to run again: packages already present are left alone.
# With --native, only what the native build needs (the README's demo).
set -eu
. "$(dirname "$0")/lib/packages.sh"

# help2man makes the manual page from --help at build time; nlohmann-json3-dev
# (header-only, so it serves the Windows builds too) writes the JSON report.
native="cmake ninja-build g++ zlib1g-dev dpkg-dev googletest libgtest-dev libcli11-dev nlohmann-json3-dev help2man"
# lintian checks the .deb that the package test installs; clang and libc++
# make the second native build, as a Mac would.
checks="clang-format lintian clang libc++-dev libc++abi-dev"
# The Windows builds also make the help page (cmark-gfm) and the installer (nsis).
windows="g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 wine32:i386 cmark-gfm nsis"
if [ "${1:-}" = "--native" ]; then windows=""; checks=""; fi
# shellcheck disable=SC2086
install_packages $native $windows $checks locales

# A locale with a decimal comma, so that the test which holds number texts to
# the decimal point under such a locale runs instead of being skipped.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\{0,1\}8'; then
    if grep -q '^# *de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    elif ! grep -qx 'de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    $SUDO locale-gen >/dev/null
fi

# The zip reader of every build: minizip from the source of Debian's zlib.
fetch_debian_source zlib "${QVX_THIRD_PARTY_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build/third_party}/src"

# The editor's GUI kit: libpng, FreeType, fonts, and libpng built for Windows.
"$(dirname "$0")/install-gui-deps.sh" ${1:-}

# utf8proc, which compares names, natively and built for Windows.
if [ "${1:-}" = "--native" ]; then
    "$(dirname "$0")/install-unicode-deps.sh"
else
    "$(dirname "$0")/install-unicode-deps.sh" i686-w64-mingw32 x86_64-w64-mingw32
fi

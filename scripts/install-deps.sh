#!/bin/sh
# Installs what the build and the tests need, from Debian's packages.
# Safe to run again: packages already present are left alone.
set -eu

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# With --native, only what the native build needs (the README's demo).
native="cmake ninja-build g++ googletest libcli11-dev"
windows="g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64"
windows32="wine32:i386"
if [ "${1:-}" = "--native" ]; then
    windows=""
    windows32=""
fi

missing=""
for pkg in $native $windows $windows32; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done

if [ -n "$missing" ]; then
    if [ -n "$windows32" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends $missing
fi


# The editor's GUI kit: libpng, FreeType, fonts, and libpng built for Windows.
"$(dirname "$0")/install-gui-deps.sh" ${1:-}

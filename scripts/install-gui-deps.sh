#!/bin/sh
# Installs what the editor's GUI kit and its image generator need, and builds
# libpng for both Windows targets from Debian's source package.
# Safe to run again: installed packages and a finished libpng build are kept,
# so a second run needs neither the network nor a compiler.
#
# QVX_THIRD_PARTY_DIR chooses where the Windows libpng goes; by default
# build/third_party in the source tree, where gui/CMakeLists.txt looks for it.
set -eu
cd "$(dirname "$0")/.."
root="$(pwd)"

. "$root/scripts/lib/packages.sh"

third_party="${QVX_THIRD_PARTY_DIR:-$root/build/third_party}"
targets="i686-w64-mingw32 x86_64-w64-mingw32"

# With --native, only what the native kit, its tests and the generator need.
native="cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev libfreetype-dev fonts-liberation fonts-dejavu-core"
windows="g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev"
if [ "${1:-}" = "--native" ]; then
    windows=""
    targets=""
fi

# shellcheck disable=SC2086
install_packages $native $windows

all_built=yes
for target in $targets; do
    [ -f "$third_party/libpng/$target/.built" ] || all_built=""
done
[ -n "$all_built" ] && exit 0

source_dir="$third_party/src"
fetch_debian_source libpng1.6 "$source_dir"
libpng_source="$(ls -d "$source_dir"/libpng1.6-*/ | head -n 1)"

for target in $targets; do
    prefix="$third_party/libpng/$target"
    [ -f "$prefix/.built" ] && continue
    # Static only, without libpng's tools and tests: the plug-in links it in.
    cross_install "$root" "$target" "$libpng_source" "$third_party/libpng-build/$target" "$prefix" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=ON -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON \
        -DZLIB_LIBRARY="/usr/$target/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$target/include"
done

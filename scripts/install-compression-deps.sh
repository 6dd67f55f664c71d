#!/bin/sh
# Installs the libraries that read the zip methods past Deflate: bzip2,
# liblzma (xz-utils) and Zstandard. Debian's -dev packages for the native
# build; for each TARGET given (i686-w64-mingw32, x86_64-w64-mingw32,
# wasm32-emscripten) liblzma and libzstd built statically from Debian's
# source packages with that target's compiler, and bzip2's source, which
# cmake/compression_libraries.cmake compiles in (it has no build of its own
# to cross-compile with).
# Safe to run again: installed packages and finished builds are kept, so a
# second run needs neither the network nor a compiler.
#
# QVX_THIRD_PARTY_DIR chooses where the builds go; by default
# build/third_party in the source tree, where the CMake file looks.
#
# usage: scripts/install-compression-deps.sh [TARGET...]
set -eu
cd "$(dirname "$0")/.."
root="$(pwd)"

. "$root/scripts/lib/packages.sh"

third_party="${QVX_THIRD_PARTY_DIR:-$root/build/third_party}"

install_packages libbz2-dev liblzma-dev libzstd-dev
install_cross_tools install-compression-deps.sh "$@"

all_built=yes
for target in "$@"; do
    for library in liblzma libzstd; do
        [ -f "$third_party/$library/$target/.built" ] || all_built=""
    done
done
[ -n "$all_built" ] && ls -d "$third_party/src"/bzip2-*/ >/dev/null 2>&1 && exit 0

source_dir="$third_party/src"
fetch_debian_source bzip2 "$source_dir"
fetch_debian_source xz-utils "$source_dir"
fetch_debian_source libzstd "$source_dir"
xz_source="$(ls -d "$source_dir"/xz-utils-*/ | head -n 1)"
zstd_source="$(ls -d "$source_dir"/libzstd-*/ | head -n 1)build/cmake"

for target in "$@"; do
    # emscripten's compiler tells CMake no byte order, which xz-utils needs.
    byte_order=""
    [ "$target" = wasm32-emscripten ] && byte_order=-DCMAKE_C_BYTE_ORDER=LITTLE_ENDIAN
    # Static, the library alone: no command line tools (the getopt check
    # that enables them answered no), no tests, no threads started.
    prefix="$third_party/liblzma/$target"
    [ -f "$prefix/.built" ] ||
        cross_install "$root" "$target" "$xz_source" "$third_party/liblzma-build/$target" "$prefix" \
            -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include -DBUILD_SHARED_LIBS=OFF \
            -DBUILD_TESTING=OFF -DHAVE_GETOPT_LONG=OFF $byte_order
    prefix="$third_party/libzstd/$target"
    [ -f "$prefix/.built" ] ||
        cross_install "$root" "$target" "$zstd_source" "$third_party/libzstd-build/$target" "$prefix" \
            -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include \
            -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF \
            -DZSTD_LEGACY_SUPPORT=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF
done

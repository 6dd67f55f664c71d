#!/bin/sh
# Installs utf8proc, whose Unicode tables compare names (NFC and case
# folding): Debian's libutf8proc-dev for the native build, and for each
# TARGET given (i686-w64-mingw32, x86_64-w64-mingw32, wasm32-emscripten) a
# static build from Debian's source package, with that target's compiler.
# Safe to run again: installed packages and finished builds are kept, so a
# second run needs neither the network nor a compiler.
#
# QVX_THIRD_PARTY_DIR chooses where the builds go; by default
# build/third_party in the source tree, where cmake/utf8proc.cmake looks.
#
# usage: scripts/install-unicode-deps.sh [TARGET...]
set -eu
cd "$(dirname "$0")/.."
root="$(pwd)"

. "$root/scripts/lib/packages.sh"

third_party="${QVX_THIRD_PARTY_DIR:-$root/build/third_party}"

install_packages libutf8proc-dev
install_cross_tools install-unicode-deps.sh "$@"

all_built=yes
for target in "$@"; do
    [ -f "$third_party/utf8proc/$target/.built" ] || all_built=""
done
[ -n "$all_built" ] && exit 0

source_dir="$third_party/src"
fetch_debian_source utf8proc "$source_dir"
utf8proc_source="$(ls -d "$source_dir"/utf8proc-*/ | head -n 1)"

for target in "$@"; do
    prefix="$third_party/utf8proc/$target"
    [ -f "$prefix/.built" ] && continue
    # Static, without its tests: the core links it in.
    cross_install "$root" "$target" "$utf8proc_source" "$third_party/utf8proc-build/$target" "$prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include \
        -DBUILD_SHARED_LIBS=OFF -DUTF8PROC_ENABLE_TESTING=OFF
done

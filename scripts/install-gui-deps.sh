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

# apt-get source needs the deb-src lines of the configured Debian suites.
has_deb_src() {
    grep -Eqs '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
        grep -Eqs '^[[:space:]]*Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}
if ! has_deb_src; then
    src_list=/etc/apt/sources.list.d/qvx-deb-src.sources
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        # The same archives, suites and keys as the binary packages.
        sed -n 's/^Types:[[:space:]]*deb$/Types: deb-src/p; /^Types:/!p' /etc/apt/sources.list.d/debian.sources |
            $SUDO tee "$src_list" >/dev/null
    else
        grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list | sed 's/^[[:space:]]*deb[[:space:]]/deb-src /' |
            $SUDO tee /etc/apt/sources.list.d/qvx-deb-src.list >/dev/null
    fi
    qvx_apt_updated=""
fi

source_dir="$third_party/src"
libpng_source="$(ls -d "$source_dir"/libpng1.6-*/ 2>/dev/null | head -n 1 || true)"
if [ -z "$libpng_source" ]; then
    apt_update_once
    mkdir -p "$source_dir"
    # Newest first; a version that a mirror cannot serve falls back to the next.
    versions="$(apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -r -V)"
    fetched=""
    for version in $versions; do
        if (cd "$source_dir" && apt-get source -qq "libpng1.6=$version" >/dev/null 2>&1); then
            fetched=yes
            break
        fi
        rm -rf "$source_dir"/libpng1.6*
    done
    [ -n "$fetched" ] || { echo "install-gui-deps: cannot fetch the source of libpng1.6" >&2; exit 1; }
    libpng_source="$(ls -d "$source_dir"/libpng1.6-*/ | head -n 1)"
fi

jobs="$(nproc 2>/dev/null || echo 2)"
for target in $targets; do
    prefix="$third_party/libpng/$target"
    [ -f "$prefix/.built" ] && continue
    case "$target" in
        i686-*) toolchain="$root/cmake/mingw-i686.cmake" ;;
        *) toolchain="$root/cmake/mingw-x86_64.cmake" ;;
    esac
    work="$third_party/libpng-build/$target"
    rm -rf "$work" "$prefix"
    # Static only, without libpng's tools and tests: the plug-in links it in.
    cmake -S "$libpng_source" -B "$work" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=ON -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON \
        -DZLIB_LIBRARY="/usr/$target/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$target/include" >/dev/null
    cmake --build "$work" -j "$jobs" >/dev/null
    cmake --install "$work" >/dev/null
    touch "$prefix/.built"
done

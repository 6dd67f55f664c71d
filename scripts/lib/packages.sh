# Shared by the install scripts: installs Debian packages that are missing,
# and nothing when all are there. Sourced, not run.

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

qvx_apt_updated=""
apt_update_once() {
    if [ -z "$qvx_apt_updated" ]; then
        $SUDO apt-get update -qq
        qvx_apt_updated=yes
    fi
}

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# install_packages PKG... (a PKG:i386 adds the i386 architecture first)
install_packages() {
    missing=""
    for pkg in "$@"; do
        is_installed "$pkg" || missing="$missing $pkg"
    done
    [ -n "$missing" ] || return 0
    case "$missing" in
        *:i386*)
            if ! dpkg --print-foreign-architectures | grep -qx i386; then
                $SUDO dpkg --add-architecture i386
                qvx_apt_updated=""
            fi
            ;;
    esac
    apt_update_once
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $missing
}

# apt-get source needs the deb-src lines of the configured Debian suites.
has_deb_src() {
    grep -Eqs '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
        grep -Eqs '^[[:space:]]*Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}

ensure_deb_src() {
    has_deb_src && return 0
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        # The same archives, suites and keys as the binary packages.
        sed -n 's/^Types:[[:space:]]*deb$/Types: deb-src/p; /^Types:/!p' /etc/apt/sources.list.d/debian.sources |
            $SUDO tee /etc/apt/sources.list.d/qvx-deb-src.sources >/dev/null
    else
        grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list | sed 's/^[[:space:]]*deb[[:space:]]/deb-src /' |
            $SUDO tee /etc/apt/sources.list.d/qvx-deb-src.list >/dev/null
    fi
    qvx_apt_updated=""
}

# fetch_debian_source PACKAGE FOLDER: unpacks Debian's source of PACKAGE into
# FOLDER (as FOLDER/PACKAGE-VERSION/) unless a version of it is there already.
# Newest first; a version that a mirror cannot serve falls back to the next.
fetch_debian_source() {
    ls -d "$2/$1"-*/ >/dev/null 2>&1 && return 0
    ensure_deb_src
    apt_update_once
    mkdir -p "$2"
    for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -r -V); do
        if (cd "$2" && apt-get source -qq "$1=$version" >/dev/null 2>&1); then
            return 0
        fi
        rm -rf "${2:?}/$1"[-_]*
    done
    echo "cannot fetch the source of $1" >&2
    return 1
}

# install_cross_tools SCRIPT TARGET...: the compilers and build tools that
# cross_install needs for each TARGET; an unknown one ends SCRIPT with 2.
install_cross_tools() {
    cross_script=$1
    shift
    for cross_target in "$@"; do
        case "$cross_target" in
            i686-w64-mingw32) install_packages gcc-mingw-w64-i686-posix cmake ninja-build dpkg-dev ;;
            x86_64-w64-mingw32) install_packages gcc-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev ;;
            wasm32-emscripten) install_packages emscripten cmake ninja-build dpkg-dev ;;
            *)
                echo "$cross_script: unknown target '$cross_target'" >&2
                exit 2
                ;;
        esac
    done
}

# cross_install ROOT TARGET SOURCE WORK PREFIX [CMAKE_OPTION...]: builds the
# CMake project SOURCE (in WORK, afresh) for TARGET (i686-w64-mingw32,
# x86_64-w64-mingw32, wasm32-emscripten) with the toolchain files of the tree
# ROOT, and installs it into PREFIX, which then holds .built.
cross_install() {
    cross_root=$1 cross_target=$2 cross_source=$3 cross_work=$4 cross_prefix=$5
    shift 5
    case "$cross_target" in
        i686-*) cross_toolchain="$cross_root/cmake/mingw-i686.cmake" ;;
        x86_64-*) cross_toolchain="$cross_root/cmake/mingw-x86_64.cmake" ;;
        *) cross_toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake ;;
    esac
    rm -rf "$cross_work" "$cross_prefix"
    cmake -S "$cross_source" -B "$cross_work" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$cross_toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$cross_prefix" "$@" >/dev/null
    cmake --build "$cross_work" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
    cmake --install "$cross_work" >/dev/null
    touch "$cross_prefix/.built"
}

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

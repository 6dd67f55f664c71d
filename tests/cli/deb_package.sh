#!/bin/bash
# The Debian package of qvxconvert, made from a native build: lintian finds
# nothing to say, it installs, the installed command converts the demo bank
# exactly and its manual page and completion match its --help, and it is
# removed again without a trace. It installs into the system (through sudo
# when not run as root) and always removes what it installed; a qvxconvert
# package of another version that was there before is left alone, and the
# test then stops.
#
# deb_package.sh BUILD_DIR
set -eu
build="$(realpath "$1")"
source_dir="$(realpath "$(dirname "$0")/../..")"
manifest="$source_dir/tests/golden/demo_bank.sha256"
export LC_ALL=C

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# Other package installs on this machine may hold dpkg's lock for a while.
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"; }
installed_version() { dpkg-query -W -f='${Status} ${Version}' qvxconvert 2>/dev/null | sed -n 's/^install ok installed //p'; }

version="$("$build/qvxconvert" --version | sed -n 's/^qvxconvert //p')"
arch="$(dpkg --print-architecture)"
deb="$build/qvxconvert_${version}_${arch}.deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; echo "FAIL: cpack failed"; exit 1; }
[ -f "$deb" ] || { echo "FAIL: cpack made no $deb"; exit 1; }

. "$(dirname "$0")/../lib/test_preamble.sh"

echo "-- lintian"
# Informational tags are shown but pass; errors and warnings fail.
if ! lintian --fail-on error,warning --info "$deb" >"$build/lintian.log" 2>&1; then
    fail "lintian has errors or warnings about $deb"
fi
grep -v 'root privileges is not recommended' "$build/lintian.log" || true

before="$(installed_version)"
if [ -n "$before" ] && [ "$before" != "$version" ]; then
    echo "FAIL: qvxconvert $before is installed on this system; the test does not replace it (dpkg -r qvxconvert removes it)"
    exit 1
fi
# The same version installed before is a run of this test that was stopped
# halfway: it is replaced and removed with the rest.

work="$(mktemp -d /tmp/qvx-deb.XXXXXX)"
chmod 755 "$work"
remove_package() {
    if [ -n "$(installed_version)" ]; then apt_get purge qvxconvert >/dev/null 2>&1 || echo "FAIL: cannot remove qvxconvert"; fi
    rm -rf "$work"
}
trap remove_package EXIT

echo "-- install $deb"
apt_get install --reinstall --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; echo "FAIL: the package does not install"; exit 1; }
[ "$(installed_version)" = "$version" ] || fail "dpkg does not list qvxconvert $version as installed"
[ "$(/usr/bin/qvxconvert --version)" = "qvxconvert $version" ] || fail "the installed command says '$(/usr/bin/qvxconvert --version)'"
depends="$(dpkg-query -W -f='${Depends}' qvxconvert)"
case "$depends" in *libc6*) ;; *) fail "the package's dependencies were not computed: '$depends'" ;; esac

bash "$source_dir/tests/cli/manual_and_completion.sh" /usr/bin/qvxconvert /usr/share/man/man1/qvxconvert.1.gz \
    /usr/share/bash-completion/completions/qvxconvert || fail "the installed manual page or completion"
if command -v man >/dev/null; then
    [ "$(man -w qvxconvert 2>/dev/null)" = /usr/share/man/man1/qvxconvert.1.gz ] || fail "man does not find the page"
fi

echo "-- convert the demo bank with the installed command"
(cd "$work" && "$build/make_demo_bank" demo.fxb && /usr/bin/qvxconvert -q -o patches demo.fxb) ||
    fail "the installed command did not convert the demo bank"
(cd "$work/patches" && sha256sum -- *) >"$work/actual.sha256" 2>/dev/null
diff -q "$manifest" "$work/actual.sha256" >/dev/null || fail "the installed command's patches differ from $manifest"

echo "-- remove"
dpkg-query -L qvxconvert | while read -r path; do [ -d "$path" ] || echo "$path"; done >"$work/files.txt"
apt_get purge qvxconvert >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "the package does not remove"; }
[ -z "$(installed_version)" ] || fail "qvxconvert is still installed"
[ -s "$work/files.txt" ] || fail "dpkg listed no files of the package"
while read -r path; do [ ! -e "$path" ] || fail "$path is left after removal"; done <"$work/files.txt"

finish "the package installs, converts and removes cleanly"

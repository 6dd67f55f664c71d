#!/bin/sh
# Installs what the web page's build and its browser tests need: Debian's
# emscripten (the core as WebAssembly), the source of Debian's zlib (its
# deflate and its minizip write the page's zip, compiled by emscripten),
# utf8proc built for it (scripts/install-unicode-deps.sh; it compares names),
# Chromium, Firefox and WebKit (the tests drive them), a font of Arial's
# measure, and the npm packages pinned in web/package-lock.json (esbuild,
# which bundles the page, and the browsers' drivers; into
# web/node_modules, never committed).
# Safe to run again: nothing is fetched when everything is present and the
# installed npm packages match the lock file.
# With --build, only what building the page needs (no browsers).
#
# QVX_THIRD_PARTY_DIR chooses where the zlib source goes; by default
# build/third_party in the source tree, where web/CMakeLists.txt looks for it.
set -eu
cd "$(dirname "$0")/.."
root="$(pwd)"

. "$root/scripts/lib/packages.sh"

install_packages emscripten dpkg-dev
fetch_debian_source zlib "${QVX_THIRD_PARTY_DIR:-$root/build/third_party}/src"
"$root/scripts/install-unicode-deps.sh" wasm32-emscripten  # utf8proc, which compares names

# The npm packages: esbuild bundles the page; the others drive the browsers.
command -v npm >/dev/null 2>&1 || install_packages npm
lock=web/package-lock.json
stamp=web/node_modules/.qvx-lock
if [ ! -f "$stamp" ] || ! cmp -s "$lock" "$stamp"; then
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
    cp "$lock" "$stamp"
fi
[ "${1:-}" = "--build" ] && exit 0

# Firefox and WebKit (MiniBrowser under WebKitWebDriver, on a virtual X
# server) for the tests in every browser engine.
install_packages chromium firefox-esr webkit2gtk-driver xvfb xauth fonts-liberation python3

#!/bin/sh
# Installs what the web page's build and its browser tests need: Debian's
# emscripten (the core as WebAssembly), Chromium (the tests drive it headless),
# a font of Arial's measure for the page, and the npm packages pinned in
# web/package-lock.json (into web/node_modules, never committed).
# Safe to run again: nothing is fetched when everything is present and the
# installed npm packages match the lock file.
set -eu
cd "$(dirname "$0")/.."

. ./scripts/lib/packages.sh

install_packages emscripten chromium fonts-liberation python3
command -v npm >/dev/null 2>&1 || install_packages npm

lock=web/package-lock.json
stamp=web/node_modules/.qvx-lock
if [ ! -f "$stamp" ] || ! cmp -s "$lock" "$stamp"; then
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
    cp "$lock" "$stamp"
fi

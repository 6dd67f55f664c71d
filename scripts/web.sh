#!/bin/sh
# Builds the web page into build/web/: the conversion core as WebAssembly,
# bundled with the page into one static folder that works opened from disk or
# from any static web server. Prints the address to open it from disk.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-web-deps.sh --build
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$(nproc 2>/dev/null || echo 2)"
echo "The page is in build/web/; open it from disk at"
node -e 'console.log(require("url").pathToFileURL(process.argv[1]).href)' "$(pwd)/build/web/index.html"

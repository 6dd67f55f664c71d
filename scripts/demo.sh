#!/bin/sh
# Builds qvxconvert, writes the demo bank and converts it into demo-output/.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh --native
cmake --preset native >/dev/null
cmake --build --preset native --target qvxconvert make_demo_bank -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

mkdir -p demo-output
./build/native/make_demo_bank demo-output/demo.fxb
./build/native/qvxconvert demo-output/demo.fxb -o demo-output/patches

#!/bin/sh
# Fails when the C++ sources depend on one another in a circle, and prints
# the circle. A header and the source file of the same name are one
# component; a component depends on another when one of its files includes
# one of the other's. The same is checked for the top-level folders, which
# are the layers (gui, vst, editor, plugin, conversion, ...).
#
# Includes are found as scripts/lib/includes.awk says.
set -eu
cd "$(dirname "$0")/.."

git ls-files '*.cpp' '*.h' | awk -f scripts/lib/includes.awk -f scripts/lib/include_cycles.awk

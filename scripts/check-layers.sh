#!/bin/sh
# Fails when a file includes one of another layer that the layer table of
# ARCHITECTURE.md does not let its layer use, and names each such include.
# The table's "May use" column is read as it stands: a folder in backticks
# (`support/`) lets the layer use all of that folder, a file in backticks
# (`support/natural_order`, `support/bounded_copy.h`) that one component
# (its header and source). A layer whose column says "everything" or
# nothing is not held to it; a folder of C++ files that has no row fails.
#
# Includes are found as scripts/lib/includes.awk says.
set -eu
cd "$(dirname "$0")/.."

git ls-files '*.cpp' '*.h' | awk -f scripts/lib/includes.awk -f scripts/lib/layer_table.awk

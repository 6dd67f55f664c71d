#!/bin/sh
# Fails when a C++ file of the repository is not laid out as .clang-format says.
set -eu
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

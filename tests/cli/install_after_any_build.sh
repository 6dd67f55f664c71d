#!/bin/sh
# `cmake --install` after a build of nothing but the program, as
# ./scripts/demo.sh makes it: a build folder of its own, configured afresh,
# then the installed program, manual page and completion checked as the
# installed files of a whole build are.
#
# install_after_any_build.sh SOURCE_DIR WORKDIR MANUAL_AND_COMPLETION_SH
set -eu
source_dir="$1" workdir="$2" installed_files_check="$3"
. "$(dirname "$0")/../lib/test_preamble.sh"
fresh_workdir
cmake -S "$source_dir" -B "$workdir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF >/dev/null
cmake --build "$workdir/build" --target qvxconvert -j 2 >/dev/null
cmake --install "$workdir/build" --prefix "$workdir/prefix" >/dev/null
bash "$installed_files_check" "$workdir/prefix/bin/qvxconvert" "$workdir/prefix/share/man/man1/qvxconvert.1" \
    "$workdir/prefix/share/bash-completion/completions/qvxconvert" ||
    fail "the program, manual page or completion installed after building the program alone"
rm -rf "$workdir"
finish "installed after building the program alone"

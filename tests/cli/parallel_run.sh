#!/bin/sh
# A library of 20 banks that share their program names: the files written
# with four jobs are the files written with one, names and bytes.
#
# parallel_run.sh QVXCONVERT MAKE_DEMO_BANK WORKDIR
set -eu
convert="$1" make_demo_bank="$2" workdir="$3"
. "$(dirname "$0")/../lib/test_preamble.sh"
fresh_workdir
cd "$workdir"
"$make_demo_bank" --library 20 library
for layout in flat per-bank; do
    option=""
    [ "$layout" = per-bank ] && option="--per-bank"
    "$convert" -q -j 1 $option -o "serial-$layout" library
    "$convert" -q -j 4 $option -o "parallel-$layout" library
    check "$(find "serial-$layout" -name '*.repatch' | wc -l)" 2560 "$layout: the number of patches"
    diff -r "serial-$layout" "parallel-$layout" || fail "$layout: -j 4 wrote other files than -j 1"
done
[ -f "serial-flat/Init 120.repatch" ] || fail "the 20th bank's Inits are not numbered on"
finish "identical trees"

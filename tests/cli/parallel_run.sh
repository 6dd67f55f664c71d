#!/bin/sh
# A library of 20 banks that share their program names: the files written
# with four jobs are the files written with one, names and bytes.
#
# parallel_run.sh QVXCONVERT MAKE_DEMO_BANK WORKDIR
set -eu
convert="$1"
rm -rf "$3" && mkdir -p "$3" && cd "$3"
"$2" --library 20 library
for layout in flat per-bank; do
    option=""
    [ "$layout" = per-bank ] && option="--per-bank"
    "$convert" -q -j 1 $option -o "serial-$layout" library
    "$convert" -q -j 4 $option -o "parallel-$layout" library
    count="$(find "serial-$layout" -name '*.repatch' | wc -l)"
    [ "$count" -eq 2560 ] || { echo "$layout: $count patches, expected 2560"; exit 1; }
    diff -r "serial-$layout" "parallel-$layout" || { echo "$layout: -j 4 wrote other files than -j 1"; exit 1; }
done
[ -f "serial-flat/Init 120.repatch" ] || { echo "the 20th bank's Inits are not numbered on"; exit 1; }
echo "identical trees"

#!/bin/sh
# How fast qvxconvert reads a pack of BANKS banks (default 200) in each zip
# method that it reads, against the same pack deflated (zlib's inflate),
# measured in the same run: whole `qvxconvert -l` processes (every entry
# read and parsed, nothing written), TRIES tries each (default 7), the
# median and the spread (lowest to highest) of the wall time, and the peak
# memory. Deflate64 is our own inflater, BZip2 and LZMA are their
# libraries'. The same pack stored (7-Zip's Copy) is the floor: reading and
# parsing without inflating. The packs are made with 7-Zip (which writes no
# Zstandard).
#
# bench/zip_methods.sh BUILD_FOLDER [BANKS] [TRIES]
set -eu
build=$(cd "$1" && pwd) banks=${2:-200} tries=${3:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/make_demo_bank" --library "$banks" "$work/pack" >/dev/null
for method in Copy Deflate Deflate64 BZip2 LZMA; do
    (cd "$work/pack" && 7z a -tzip -mm="$method" "$work/$method.zip" . >/dev/null)
done

# median_and_spread: the sorted figures on stdin as "median (lowest-highest)".
median_and_spread() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%.3f (%.3f-%.3f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
time_method() {
    : >"$work/times"
    : >"$work/memory"
    n=0
    while [ "$n" -lt "$tries" ]; do
        /usr/bin/time -f "%e %M" -o "$work/one" "$build/qvxconvert" -l -j 1 "$work/$1.zip" >/dev/null
        cut -d' ' -f1 "$work/one" >>"$work/times"
        cut -d' ' -f2 "$work/one" >>"$work/memory"
        n=$((n + 1))
    done
    median_and_spread <"$work/times"
}

echo "qvxconvert -l -j 1 on $banks banks, $tries tries: median (spread) in s; ratio to Deflate"
baseline=$(time_method Deflate)
echo "Deflate    $baseline  1.00  peak $(sort -n "$work/memory" | tail -n 1) KB  $(wc -c <"$work/Deflate.zip") bytes"
for method in Copy Deflate64 BZip2 LZMA; do
    figure=$(time_method "$method")
    ratio=$(echo "$figure $baseline" | awk '{ printf "%.2f", $1 / $3 }')
    echo "$method  $figure  $ratio  peak $(sort -n "$work/memory" | tail -n 1) KB  $(wc -c <"$work/$method.zip") bytes"
done

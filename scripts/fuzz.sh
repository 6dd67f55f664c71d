#!/bin/sh
# Fuzzes the way from one input file's bytes to patch texts for SECONDS
# (default 60), and the zip reader for half as long, from seed corpora of our
# own making. Fails on any finding; the input that caused it is kept in
# build/fuzz/findings/ and belongs, once fixed, in tests/fuzz/regressions/
# (or tests/fuzz/archive-regressions/).
#
# scripts/fuzz.sh [SECONDS]
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --native
. scripts/lib/packages.sh
# 7-Zip writes seeds of the zip methods past Deflate as a real encoder does.
install_packages clang libclang-rt-14-dev p7zip-full

seconds="${1:-60}"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

work=build/fuzz
rm -rf "$work/corpus" "$work/findings" "$work/archive-corpus"
mkdir -p "$work/corpus" "$work/findings" "$work/archive-corpus"
"$work/make_fuzz_corpus" "$work/seeds" >/dev/null
"$work/make_test_pack" --fuzz-seeds "$work/archive-seeds" >/dev/null
rm -rf "$work/method-seed" && mkdir -p "$work/method-seed"
head -c 6000 "$(find "$work/seeds" -type f | sort | head -n 1)" >"$work/method-seed/a.fxp"
for method in Deflate64 BZip2 LZMA; do
    (cd "$work/method-seed" && 7z a -tzip -mm="$method" "../archive-seeds/7z-$method.zip" a.fxp >/dev/null)
done

# fuzz NAME FUZZER CORPUS SEEDS SECONDS MAX_LEN: the fuzzer's running
# commentary goes to a log; a finding prints its end and fails the script.
fuzz() {
    echo "fuzzing $1 for $5 s (log: $work/$1.log)"
    if ! "$2" "$3" "$4" -max_total_time="$5" -max_len="$6" -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$work/findings/" -print_final_stats=1 >"$work/$1.log" 2>&1; then
        tail -n 60 "$work/$1.log"
        echo "fuzzing found a failing input: $(ls "$work/findings")"
        exit 1
    fi
    grep -E "^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)" "$work/$1.log"
}
# A bank is 416,924 bytes: inputs may be as long, so that whole banks mutate.
fuzz banks "$work/tests/fuzz/qvx_source_fuzzer" "$work/corpus" "$work/seeds" "$seconds" 420000
# Zip archives of small entries, for half as long: the reader's directory
# walk and inflating, where a lie in a header would do harm.
fuzz archives "$work/tests/fuzz/qvx_archive_fuzzer" "$work/archive-corpus" "$work/archive-seeds" \
    "$(((seconds + 1) / 2))" 16384
echo "no findings"

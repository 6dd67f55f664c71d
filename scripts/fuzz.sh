#!/bin/sh
# Fuzzes the way from one input file's bytes to patch texts for SECONDS
# (default 60), from a seed corpus of our own making. Fails on any finding;
# the input that caused it is kept in build/fuzz/findings/ and belongs, once
# fixed, in tests/fuzz/regressions/.
#
# scripts/fuzz.sh [SECONDS]
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --native
. scripts/lib/packages.sh
install_packages clang libclang-rt-14-dev

seconds="${1:-60}"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

work=build/fuzz
rm -rf "$work/corpus" "$work/findings"
mkdir -p "$work/corpus" "$work/findings"
"$work/make_fuzz_corpus" "$work/seeds" >/dev/null
# A bank is 416,924 bytes: inputs may be as long, so that whole banks mutate.
# The fuzzer's running commentary goes to a log; a finding prints its end.
echo "fuzzing for $seconds s (log: $work/fuzz.log)"
if ! "$work/tests/fuzz/qvx_source_fuzzer" "$work/corpus" "$work/seeds" \
    -max_total_time="$seconds" -max_len=420000 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$work/findings/" -print_final_stats=1 >"$work/fuzz.log" 2>&1; then
    tail -n 60 "$work/fuzz.log"
    echo "fuzzing found a failing input: $(ls "$work/findings")"
    exit 1
fi
grep -E "^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)" "$work/fuzz.log"
echo "no findings"

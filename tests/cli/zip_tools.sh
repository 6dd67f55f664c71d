#!/bin/sh
# Packs as the zip tools that people use make them give qvxconvert the files
# of the unpacked folder, byte for byte: 7-Zip's methods (Deflate64, BZip2,
# LZMA, and every folder in another method, Zstandard among them), and the
# names of Info-ZIP's zip (UTF-8 without the flag, as on Linux and macOS)
# and of bsdtar, with one folder per bank, named as the unpacked folder's
# banks are. A pack in PPMd, which is not read, says what to do. Under Wine
# (EMULATOR given) the same, with the Windows build.
#
# zip_tools.sh QVXCONVERT MAKE_TEST_PACK WORKDIR [EMULATOR]
set -eu
convert=$1 make_test_pack=$2 workdir=$3 emulator=${4:-}
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
packs_script="$(cd "$(dirname "$0")/../lib" && pwd)/tool_packs.sh"

. "$(dirname "$0")/../lib/test_preamble.sh"
require_tools "scripts/install-deps.sh installs it" 7z zip bsdtar
rm -rf "$workdir" && mkdir -p "$workdir" && cd "$workdir"
$emulator "$make_test_pack" . >/dev/null
sh "$packs_script" .

run() {
    $emulator "$convert" "$@" >stdout.raw 2>stderr.raw && status=0 || status=$?
    tr -d '\r' <stdout.raw >stdout.txt
    tr -d '\r' <stderr.raw | tr '\\' / >stderr.txt
}
# converts ZIP with OPTION... into OUT and holds it to the unpacked folder's
# EXPECTED.
same_as_unpacked() {
    zip=$1 out=$2 expected=$3
    shift 3
    run -q -o "$out" "$@" "$zip"
    [ "$status" -eq 0 ] || fail "$zip: exit status $status" stderr.txt
    diff -r "$expected" "$out" >diff.txt 2>&1 || fail "$zip: differs from the unpacked folder" diff.txt
}

run -q -r -o folder pack
run -q -r --per-bank -o folder-per-bank pack
for method in Deflate64 BZip2 LZMA Zstandard mixed; do
    same_as_unpacked "methods/$method.zip" "$method" folder
done
for tool in Info-ZIP bsdtar; do
    same_as_unpacked "names/$tool.zip" "$tool-per-bank" folder-per-bank --per-bank
done

run -q -o PPMd methods/PPMd.zip
[ "$status" -eq 1 ] || fail "PPMd.zip: exit status $status, expected 1" stderr.txt
grep -qxF "qvxconvert: methods/PPMd.zip/Basses/Growl.fxb: compressed with PPMd, which is not read: re-pack it with the Deflate method" stderr.txt ||
    fail "PPMd.zip: no reason to re-pack it" stderr.txt

finish "zip tools: all checks passed"

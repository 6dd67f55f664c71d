#!/bin/sh
# Packs as 7-Zip compresses them (Deflate64, BZip2, LZMA, and every folder
# in another method, Zstandard among them) give qvxconvert the files of the
# unpacked folder, byte for byte; a pack in PPMd, which is not read, says
# what to do. Under Wine (EMULATOR given) the same, with the Windows build.
#
# zip_methods.sh QVXCONVERT MAKE_TEST_PACK WORKDIR [EMULATOR]
set -eu
convert=$1 make_test_pack=$2 workdir=$3 emulator=${4:-}
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
methods_script="$(cd "$(dirname "$0")/../lib" && pwd)/method_packs.sh"

. "$(dirname "$0")/../lib/test_preamble.sh"
require_tools "scripts/install-deps.sh installs it" 7z
rm -rf "$workdir" && mkdir -p "$workdir" && cd "$workdir"
$emulator "$make_test_pack" . >/dev/null
sh "$methods_script" .

run() {
    $emulator "$convert" "$@" >stdout.raw 2>stderr.raw && status=0 || status=$?
    tr -d '\r' <stdout.raw >stdout.txt
    tr -d '\r' <stderr.raw | tr '\\' / >stderr.txt
}

run -q -r -o folder pack
for method in Deflate64 BZip2 LZMA Zstandard mixed; do
    run -q -o "$method" "methods/$method.zip"
    [ "$status" -eq 0 ] || fail "$method.zip: exit status $status" stderr.txt
    diff -r folder "$method" >diff.txt 2>&1 || fail "$method.zip: differs from the unpacked folder" diff.txt
done

run -q -o PPMd methods/PPMd.zip
[ "$status" -eq 1 ] || fail "PPMd.zip: exit status $status, expected 1" stderr.txt
grep -qxF "qvxconvert: methods/PPMd.zip/Basses/Growl.fxb: compressed with PPMd, which is not read: re-pack it with the Deflate method" stderr.txt ||
    fail "PPMd.zip: no reason to re-pack it" stderr.txt

finish "zip methods: all checks passed"

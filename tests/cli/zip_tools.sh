#!/bin/sh
# Packs as the zip tools that people use make them give qvxconvert the files
# of the unpacked folder, byte for byte: 7-Zip's methods (Deflate64, BZip2,
# LZMA, and every folder in another method, Zstandard among them), and the
# names of Info-ZIP's zip (UTF-8 without the flag, as on Linux and macOS)
# and of bsdtar, with one folder per bank, named as the unpacked folder's
# banks are. A Mac's metadata is left out, on a stick and in zips. A pack in
# PPMd, which is not read, says what to do. Under Wine (EMULATOR given) the
# same, with the Windows build.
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
    rm -rf "$out"  # tens of MB each
}

run -q -r -o folder pack
run -q -r --per-bank -o folder-per-bank pack
for method in Deflate64 BZip2 LZMA Zstandard mixed; do
    same_as_unpacked "methods/$method.zip" "$method" folder
done
for tool in Info-ZIP bsdtar; do
    same_as_unpacked "names/$tool.zip" "$tool-per-bank" folder-per-bank --per-bank
done

# A Mac's metadata: the AppleDouble files beside the banks of a stick, in
# that stick zipped, and under __MACOSX/ in a zip of a Mac's Archive
# Utility, are left out without changing the exit status, and the report
# names them; the rest gives the unpacked folder's files.
# mac_report REPORT COUNT: the report names COUNT files as a Mac's metadata.
mac_report() {
    found=$(tr -d '\r' <"$1" | grep -cF '"reason": "a Mac'"'"'s metadata"' || true)
    [ "$found" -eq "$2" ] || fail "$1: $found files named as a Mac's metadata, expected $2" "$1"
}
run -q -r -o stick mac/stick --report stick.json
[ "$status" -eq 0 ] || fail "a stick from a Mac: exit status $status" stderr.txt
diff -r folder stick >diff.txt 2>&1 || fail "a stick from a Mac: differs from the unpacked folder" diff.txt
rm -rf stick
# The AppleDouble files of the read-me and the zip inside too.
mac_report stick.json 9
same_as_unpacked mac/stick.zip stick-zip folder --report stick-zip.json
mac_report stick-zip.json 9
same_as_unpacked mac/Archive-Utility.zip archive-utility folder --report archive-utility.json
mac_report archive-utility.json 9
# Named as an AppleDouble file, but a bank: converted.
mkdir -p named-so && cp pack/Basses/Growl.fxb "named-so/._Growl.fxb"
run -q -r -o named-so-out named-so
[ "$status" -eq 0 ] && [ "$(ls named-so-out | wc -l)" -eq 128 ] ||
    fail "a bank named ._Growl.fxb: exit status $status, $(ls named-so-out | wc -l) patches" stderr.txt

run -q -o PPMd methods/PPMd.zip
[ "$status" -eq 1 ] || fail "PPMd.zip: exit status $status, expected 1" stderr.txt
grep -qxF "qvxconvert: methods/PPMd.zip/Basses/Growl.fxb: compressed with PPMd, which is not read: re-pack it with the Deflate method" stderr.txt ||
    fail "PPMd.zip: no reason to re-pack it" stderr.txt

finish "zip tools: all checks passed"

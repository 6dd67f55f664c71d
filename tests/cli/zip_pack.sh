#!/bin/sh
# A sound pack as a zip (and as a ZIP64 zip) gives qvxconvert the files of
# the unpacked folder, byte for byte, flat and with one folder per bank; the
# same zip given twice is converted once; the report lists what the archive
# left out. The hostile archives: a zip bomb read only up to a bank's size,
# an encrypted entry refused with that reason, a damaged archive refused
# with nothing of it written, an archive inside named as left out. Under
# Wine (EMULATOR given) the same, with the Windows build.
#
# zip_pack.sh QVXCONVERT MAKE_TEST_PACK WORKDIR [EMULATOR]
set -eu
convert=$1 make_test_pack=$2 workdir=$3 emulator=${4:-}
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

rm -rf "$workdir" && mkdir -p "$workdir" && cd "$workdir"
$emulator "$make_test_pack" . >/dev/null

. "$(dirname "$0")/../lib/test_preamble.sh"
# Windows programs end their lines with CR LF, and name an entry inside an
# archive with backslashes: the checks see LF and slashes.
run() {
    $emulator "$convert" "$@" >stdout.raw 2>stderr.raw && status=0 || status=$?
    tr -d '\r' <stdout.raw >stdout.txt
    tr -d '\r' <stderr.raw | tr '\\' / >stderr.txt
}
expect_status() {
    [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1" stderr.txt
}
expect_stderr() {
    grep -qF -- "$1" stderr.txt || fail "$2: stderr lacks: $1" stderr.txt
}
same_tree() {
    diff -r "$1" "$2" >diff.txt 2>&1 || fail "$3: $2 differs from $1" diff.txt
}

run -q -r -o folder-flat pack
expect_status 0 "the unpacked folder"
run -q -r --per-bank -o folder-per-bank pack
for zip in pack.zip pack64.zip; do
    run -o "$zip-flat" "$zip"
    expect_status 0 "$zip"
    grep -qx "6 banks and 1 program file, 769 patches written to $zip-flat" stdout.txt ||
        fail "$zip: summary" stdout.txt
    expect_stderr "qvxconvert: $zip/Extras/more.zip: left out: an archive inside an archive, which is not opened" "$zip"
    same_tree folder-flat "$zip-flat" "$zip"
    run -q --per-bank -o "$zip-per-bank" "$zip" "$zip" --report report.json
    expect_status 0 "$zip twice, per bank"
    same_tree folder-per-bank "$zip-per-bank" "$zip with one folder per bank"
    tr -d '\r' <report.json >report.txt
    for expected in '"left_out": [' '"name": "READ ME.txt"' '"reason": "not a bank or program file"' \
        '"name": "Extras/more.zip"' '"duplicates": 7'; do
        grep -qF "$expected" report.txt || fail "$zip: the report lacks $expected" report.txt
    done
done

# The report never takes the place of what the run reads or writes: the zip
# given (by another name too), a patch the run writes (flat or in a bank's
# folder), the export folder. Each is a usage error before anything is made.
ln -f pack.zip second-name.zip && cp pack.zip pack-before.zip
run -o report-over-zip --report second-name.zip pack.zip
expect_status 2 "the zip as the report"
expect_stderr "qvxconvert: --report: second-name.zip is one of the inputs" "the zip as the report"
cmp -s pack.zip pack-before.zip || fail "the zip was replaced by the report"
[ ! -e report-over-zip ] || fail "the zip as the report: something was converted"
run -q -o report-over-patch pack/Basses/Growl.fxb
patch=$(ls report-over-patch | head -n 1)
cp "report-over-patch/$patch" patch-before
run -o report-over-patch --report "report-over-patch/$patch" pack/Basses/Growl.fxb
expect_status 2 "a patch of the run as the report"
expect_stderr "is a patch file that this run writes into the export folder" "a patch of the run as the report"
cmp -s "report-over-patch/$patch" patch-before || fail "the patch was replaced by the report"
run -q --per-bank -o report-over-bank-patch --report "report-over-bank-patch/Growl/x.REPATCH" pack/Basses/Growl.fxb
expect_status 2 "a patch in a bank's folder as the report"
[ ! -e report-over-bank-patch ] || fail "a patch in a bank's folder as the report: something was converted"
run -o report-as-folder --report report-as-folder pack/Basses/Growl.fxb
expect_status 2 "the export folder as the report"
expect_stderr "qvxconvert: --report: report-as-folder is the export folder" "the export folder as the report"
[ ! -e report-as-folder ] || fail "the export folder as the report: something was converted"

# A bank with 128 MB of zeros after it: the bank is converted, nothing more
# is inflated.
run -q -o bomb hostile/bomb.zip
expect_status 0 "a zip bomb"
[ "$(ls bomb | wc -l)" -eq 256 ] || fail "a zip bomb: $(ls bomb | wc -l) patches, expected 256"

run -q -o encrypted hostile/encrypted.zip
expect_status 1 "an encrypted entry"
expect_stderr "qvxconvert: hostile/encrypted.zip/locked.fxb: an encrypted entry, which is not read" "an encrypted entry"
[ "$(ls encrypted | wc -l)" -eq 128 ] || fail "an encrypted entry: the open bank beside it is not converted"

for case in "checksum:a damaged archive: bad.fxb: its checksum does not match its contents" \
    "claims:a damaged archive: big.fxb: it holds 416924 bytes but claims 1099511627776" \
    "cut:not a zip archive, or a damaged one: its directory cannot be found"; do
    name=${case%%:*}
    run -q -o "damaged-$name" "hostile/$name.zip" pack/Basses/Growl.fxb
    expect_status 1 "$name.zip"
    expect_stderr "qvxconvert: hostile/$name.zip: ${case#*:}" "$name.zip"
    # The bank beside it is converted; nothing of the archive is written.
    [ "$(ls "damaged-$name" | wc -l)" -eq 128 ] || fail "$name.zip: something of the damaged archive was written"
done

run -q -o nested hostile/nested.zip
expect_status 0 "an archive inside an archive"
expect_stderr "qvxconvert: hostile/nested.zip/inner.zip: left out: an archive inside an archive, which is not opened" \
    "an archive inside an archive"
[ "$(ls nested | wc -l)" -eq 128 ] || fail "an archive inside an archive: only the bank beside it is converted"

# Names that would leave the archive: each named (three, then a count),
# counted in the summary and kept in the report; the run is not complete.
run -o leaving --report leaving.json hostile/leaving.zip
expect_status 1 "names that leave the archive"
grep -qx "1 bank, 128 patches written to leaving; 4 entries left out" stdout.txt || fail "leaving.zip: summary" stdout.txt
why="left out: its name would leave the archive (an absolute path, \"..\", a drive or a backslash)"
expect_stderr "qvxconvert: hostile/leaving.zip/../Leads/Acid.fxb: $why" "names that leave the archive"
expect_stderr "qvxconvert: hostile/leaving.zip//abs.fxb: $why" "names that leave the archive"
expect_stderr "qvxconvert: hostile/leaving.zip: 1 more entry $why" "names that leave the archive"
[ "$(grep -c '"name": ".*\.fxb"' leaving.json)" -eq 4 ] || fail "leaving.zip: the report lacks the entries" leaving.json
grep -q '"left_out": 4' leaving.json || fail "leaving.zip: the report's totals" leaving.json

# An archive that gives nothing is a refused file of the run, counted as one;
# when nothing else is converted, no export folder is made.
run -o no-banks hostile/no-banks.zip pack/Basses/Growl.fxb
expect_status 1 "a zip without banks"
expect_stderr "qvxconvert: hostile/no-banks.zip: no banks (.fxb) or programs (.fxp) in this archive" "a zip without banks"
grep -qx "1 bank, 128 patches written to no-banks; 1 file refused" stdout.txt || fail "no-banks.zip: summary" stdout.txt
run -o damaged-alone hostile/checksum.zip
expect_status 1 "a damaged zip alone"
grep -q "; 1 file refused$" stdout.txt || fail "a damaged zip alone: summary" stdout.txt
[ ! -e damaged-alone ] || fail "a damaged zip alone: the export folder was made"

# One zip under two names (a hard link) is converted once.
run -o linked pack.zip second-name.zip
expect_status 0 "one zip under two names"
grep -qx "6 banks and 1 program file, 769 patches written to linked; 7 files given twice" stdout.txt ||
    fail "one zip under two names: summary" stdout.txt

# One entry given as messages name it converts that entry alone; a name
# that the archive does not hold is refused.
run -o one-entry pack.zip/Basses/Growl.fxb pack.zip/Basses/Nothing.fxb
expect_status 1 "entries given by their paths"
expect_stderr "qvxconvert: pack.zip/Basses/Nothing.fxb: no bank or program of this name in the archive" "an entry not there"
[ "$(ls one-entry | wc -l)" -eq 128 ] || fail "one entry given by its path: $(ls one-entry | wc -l) patches"

# A zip is read from a file named *.zip; given another way, it is told for
# what it is.
if [ -z "$emulator" ]; then
    $convert -o piped /dev/stdin <pack.zip >stdout.txt 2>stderr.txt && status=0 || status=$?
    expect_status 1 "a zip on standard input"
    expect_stderr "qvxconvert: /dev/stdin: a zip archive, which is read only from a file named *.zip" "a zip on standard input"
fi

finish "zip pack: all checks passed"

#!/bin/sh
# Banks named in many scripts, converted with one folder per bank. Each folder
# is named by the bytes of its bank's name, in any script, beyond the BMP,
# and whole at 250 characters; two names that a file system ignoring case
# (Windows, macOS) or Unicode form (macOS) could take for one (É and é, é
# composed and decomposed, ß and SS, Cyrillic case) never both go out: the
# later gets " 2". Names that only look alike (E and É) stay apart. Each
# folder holds its own bank's patches, and a second run finds them all in
# place.
#
# Under Wine (EMULATOR given) the names reach the Windows build as UTF-16
# and it creates the folders through Windows: with REFERENCE, a native
# qvxconvert, its folders and files must be exactly those the native build
# writes for the same banks ("-": no reference).
#
# bank_folder_names.sh QVXCONVERT MAKE_DEMO_BANK WORKDIR REFERENCE [EMULATOR]
set -eu
convert=$1 make_demo_bank=$2 workdir=$3 reference=$4 emulator=${5:-}
if [ "$reference" != - ] && [ ! -x "$reference" ]; then
    echo "FAILED: $reference is missing: build the native preset first"
    exit 1
fi
# The names are UTF-8 on this side; Wine reads them in the locale's charset.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
. "$(dirname "$0")/../lib/test_preamble.sh"
fresh_workdir
cd "$workdir"

composed=$(printf 'Caf\303\251')
decomposed=$(printf 'Cafe\314\201')
# 249 letters and an ä: 250 characters in 251 bytes (with ".fxb" the most a
# Linux file name holds), the last character two bytes that a cut in bytes
# would split.
long="$(printf '%0249d' 0 | tr 0 x)ä"
# In the order given: each name, then the folder it must get.
cases="Été|Été
été|été 2
$composed|$composed
$decomposed|$decomposed 2
Straße|Straße
STRASSE|STRASSE 2
Бас|Бас
БАС|БАС 2
Ete|Ete
Bass ä|Bass ä
Глубокий бас|Глубокий бас
Μπάσο|Μπάσο
低音 ベース|低音 ベース
베이스|베이스
باس عميق|باس عميق
בס|בס
बास|बास
🎸 Bass|🎸 Bass
$long|$long"

# Banks of distinct programs, so that a folder holding another bank's
# patches shows.
count=$(printf '%s\n' "$cases" | wc -l | tr -d ' ')
$emulator "$make_demo_bank" --library "$count" library >/dev/null
mkdir banks
inputs=""
expected=""
number=0
while IFS='|' read -r name folder; do
    number=$((number + 1))
    mv "library/bank $number.fxb" "banks/$name.fxb"
    inputs="$inputs|banks/$name.fxb"
    expected="$expected$folder
"
done <<EOF_CASES
$cases
EOF_CASES

# Runs the converter under test on the banks in their order; Windows ends
# its lines with CR LF, the checks see LF.
run() {
    old_ifs=$IFS
    IFS='|'
    # shellcheck disable=SC2086
    set -- "$@" ${inputs#|}
    IFS=$old_ifs
    $emulator "$convert" "$@" >stdout.raw 2>stderr.raw && status=0 || status=$?
    tr -d '\r' <stdout.raw >stdout.txt
    tr -d '\r' <stderr.raw >stderr.txt
}
sorted_folders() { printf '%s' "$expected" | LC_ALL=C sort; }  # by bytes, as on every machine
folders_in() { (cd "$1" && find . -mindepth 1 -maxdepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort); }

run -l --per-bank
check "$status" 0 "exit status of the listing"
listed=$(sed 1d stdout.txt | cut -f 5 | tr '\\' / | sed 's|/.*||' | LC_ALL=C sort -u)
check "$listed" "$(sorted_folders)" "the bank folders in the listing"

run --per-bank -o out
check "$status" 0 "exit status"
check "$(cat stdout.txt)" "$count banks, $((count * 128)) patches written to out" "summary"
check "$(cat stderr.txt)" "" "problems"
check "$(folders_in out)" "$(sorted_folders)" "the bank folders"
old_ifs=$IFS
IFS='
'
for folder in $expected; do
    check "$(find "out/$folder" -name '*.repatch' | wc -l | tr -d ' ')" 128 "patches in $folder"
done
IFS=$old_ifs

if [ "$reference" != - ]; then
    # The native build's folders and files for the same banks, byte for byte.
    old_ifs=$IFS
    IFS='|'
    # shellcheck disable=SC2086
    "$reference" -q --per-bank -o reference ${inputs#|} || check "$?" 0 "exit status of the native build"
    IFS=$old_ifs
    check "$(diff -r reference out 2>&1 | head -n 5)" "" "the folders and files, held against the native build's"
else
    # Each folder holds its own bank's patches: those of the bank alone.
    number=0
    while IFS='|' read -r name folder; do
        number=$((number + 1))
        $emulator "$convert" -q -o "alone/$number" "banks/$name.fxb"
        check "$(diff -r "alone/$number" "out/$folder" 2>&1 | head -n 5)" "" "the patches in $folder"
    done <<EOF_CASES
$cases
EOF_CASES
fi

run --per-bank -o out
check "$(cat stdout.txt)" "$count banks, $((count * 128)) patches up to date in out" "a second run finds its files"
check "$(folders_in out)" "$(sorted_folders)" "the bank folders after the second run"

[ "$failures" -eq 0 ] || exit 1
# Some 300 MB of patches: kept only when a check failed.
cd / && rm -rf "$workdir"
echo "Bank folders in any script, none that a case-insensitive file system would merge"

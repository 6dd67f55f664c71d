#!/bin/sh
# Banks whose names a file system that ignores case and Unicode form (Windows,
# macOS) takes for one, converted with one folder per bank: É and é, é
# composed and decomposed, ß and SS, Cyrillic case. Each bank gets a folder
# of its own that no such file system merges with another (the later one
# gets " 2"), each folder keeps the bytes of its bank's name, and names that
# only look alike (E and É) stay apart. Under Wine (EMULATOR given) the
# Windows build names them alike.
#
# folded_names.sh QVXCONVERT MAKE_DEMO_BANK WORKDIR [EMULATOR]
set -eu
convert=$1 make_demo_bank=$2 workdir=$3 emulator=${4:-}
# The names are UTF-8 on this side; Wine reads them in the locale's charset.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
. "$(dirname "$0")/../lib/test_preamble.sh"
fresh_workdir
cd "$workdir"

composed=$(printf 'Caf\303\251')
decomposed=$(printf 'Cafe\314\201')
# In the order given: each name, then the folder it must get.
cases="Été|Été
été|été 2
$composed|$composed
$decomposed|$decomposed 2
Straße|Straße
STRASSE|STRASSE 2
Бас|Бас
БАС|БАС 2
Ete|Ete"

$emulator "$make_demo_bank" demo.fxb >/dev/null
mkdir banks
inputs=""
expected=""
count=0
while IFS='|' read -r name folder; do
    cp demo.fxb "banks/$name.fxb"
    inputs="$inputs|banks/$name.fxb"
    expected="$expected$folder
"
    count=$((count + 1))
done <<EOF_CASES
$cases
EOF_CASES

failures=0
check() {
    if [ "$1" != "$2" ]; then
        printf 'FAILED: %s\n  expected: %s\n  got:      %s\n' "$3" "$2" "$1"
        failures=$((failures + 1))
    fi
}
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

run -l --per-bank
check "$status" 0 "exit status of the listing"
listed=$(sed 1d stdout.txt | cut -f 5 | tr '\\' / | sed 's|/.*||' | LC_ALL=C sort -u)
check "$(printf '%s\n' "$listed" | wc -l | tr -d ' ')" "$count" "bank folders in the listing"
check "$(printf '%s\n' "$listed" | grep -c ' 2$')" 4 "bank folders with \" 2\" in the listing"

# The names themselves, and on disk. (The Windows build still joins a bank
# folder beyond ASCII to the export folder through the ANSI code page, so
# under Wine these wait until every join goes through the UTF-8 conversion.)
if [ -z "$emulator" ]; then
    check "$listed" "$(sorted_folders)" "the bank folders in the listing"
    run --per-bank -o out
    check "$status" 0 "exit status"
    check "$(cat stdout.txt)" "$count banks, $((count * 128)) patches written to out" "summary"
    check "$(cat stderr.txt)" "" "problems"
    check "$(cd out && find . -mindepth 1 -maxdepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort)" "$(sorted_folders)" \
        "the bank folders"
    old_ifs=$IFS
    IFS='
'
    for folder in $expected; do
        check "$(find "out/$folder" -name '*.repatch' 2>/dev/null | wc -l | tr -d ' ')" 128 "patches in $folder"
    done
    IFS=$old_ifs

    run --per-bank -o out
    check "$(cat stdout.txt)" "$count banks, $((count * 128)) patches up to date in out" "a second run finds its files"
fi

[ "$failures" -eq 0 ] || exit 1
echo "Bank folders: none that a case-insensitive file system would merge"

#!/bin/sh
# A bank in a folder named in accented Latin, Cyrillic, CJK and with an emoji
# (a character beyond the BMP), converted by its full path and as a folder
# into an export folder named likewise: every patch is written, and the
# summary, the listing and the problems (a missing bank, a folder without
# banks, a report that cannot be written) name the paths as they are. Under
# Wine (EMULATOR given) the names reach the program as UTF-16 and its
# redirected output is UTF-8; a console (a pseudo-terminal here) shows them
# too.
#
# unicode_paths.sh QVXCONVERT MAKE_DEMO_BANK WORKDIR [EMULATOR]
set -eu
convert=$1 make_demo_bank=$2 workdir=$3 emulator=${4:-}
# The names are UTF-8 on this side; Wine reads them in the locale's charset.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

. "$(dirname "$0")/../lib/test_preamble.sh"
fresh_workdir
cd "$workdir"
banks="Banks Jörg Дмитрий 音色 🎹"
out="out Ünï Жук 出力 🎛"
mkdir "$banks"
# make_demo_bank takes plain names only: the bank moves in afterwards.
$emulator "$make_demo_bank" demo.fxb >/dev/null
mv demo.fxb "$banks/demo.fxb"

# Windows programs end their lines with CR LF: the checks see LF.
run() {
    $emulator "$convert" "$@" >stdout.raw 2>stderr.raw && status=0 || status=$?
    tr -d '\r' <stdout.raw >stdout.txt
    tr -d '\r' <stderr.raw >stderr.txt
}

# The full path, as Windows writes it under Wine.
if [ -n "$emulator" ]; then
    full="Z:$(printf '%s' "$workdir/$banks/demo.fxb" | tr / '\\')"
else
    full="$workdir/$banks/demo.fxb"
fi
run "$full" -o "$out"
check "$status" 0 "exit status of a run by the full path"
check "$(cat stdout.txt)" "1 bank, 128 patches written to $out" "summary of a run by the full path"
check "$(find "$out" -name '*.repatch' | wc -l | tr -d ' ')" 128 "patches in the export folder"

run -l "$banks"
check "$status" 0 "exit status of the listing of a folder"
check "$(sed -n 2p stdout.txt | cut -f 1,5 | tr '\\' /)" "$banks/demo.fxb	Deep Sub.repatch" "first line of the listing"

run --per-bank -j 2 "$banks" -o "$out"
check "$(cat stdout.txt)" "1 bank, 128 patches written to $out" "summary of a run on the folder"
check "$(find "$out/demo" -name '*.repatch' | wc -l | tr -d ' ')" 128 "patches in the bank's own folder"

run "$banks/missing 🎹.fxb" -o "$out"
check "$status" 1 "exit status for a missing bank"
check "$(tr '\\' / <stderr.txt)" "qvxconvert: $banks/missing 🎹.fxb: cannot open: No such file or directory" "the problem with a missing bank"

mkdir "$banks/Пусто 空"
run "$banks/Пусто 空" -o "$out"
check "$status" 1 "exit status for a folder without banks"
check "$(tr '\\' / <stderr.txt)" "qvxconvert: $banks/Пусто 空: no .fxb or .fxp files in this folder" \
    "the problem with a folder without banks"
run "$full" -o "$out" --report "$out/нет/отчёт.json"
check "$status" 1 "exit status for a report that cannot be written"
check "$(tr '\\' / <stderr.txt | cut -d: -f1,2)" "qvxconvert: $out/нет/отчёт.json" "the problem with the report"

# A console shows the names as well: the progress line and the problem.
if [ -n "$emulator" ] && command -v script >/dev/null 2>&1; then
    # (A bank beside the missing one, so that the summary names the folder.)
    script -qec "$emulator '$convert' '$full' '$banks/missing.fxb' -o '$out'" /dev/null >console.txt 2>&1 || true
    # Wine's console draws blanks as cursor moves and turns a character
    # beyond the BMP into two U+FFFD: held against the text without blanks,
    # terminal codes and that character, the names must show as they are.
    esc=$(printf '\033')
    sed "s/$esc\[[0-9;?]*[A-Za-z]//g" console.txt | tr -d ' \r' >console-text.txt
    for shown in "Banks Jörg Дмитрий 音色" "${out%🎛}" "missing.fxb: cannot open"; do
        visible=$(printf '%s' "$shown" | tr -d ' ')
        if ! grep -qF "$visible" console-text.txt; then
            printf 'FAILED: the console does not show "%s":\n' "$shown"
            cat -v console.txt
            failures=$((failures + 1))
        fi
    done
fi

finish "Unicode paths: converted, listed and reported as they are"

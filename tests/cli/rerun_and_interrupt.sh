#!/bin/bash
# Converting into a folder converted before: a patch file that already holds
# its text is left untouched (same file, same time), a changed one is
# replaced; a run stopped by a signal removes its temporary files and ends
# as signalled; the temporary files that a killed run left are removed by
# the next run into that folder, those of a run still going are not.
#
# rerun_and_interrupt.sh QVXCONVERT MAKE_DEMO_BANK WORKDIR
set -u
convert="$1"
make_demo="$2"
rm -rf "$3" && mkdir -p "$3" && cd "$3" || exit 1
"$make_demo" --library 20 library >/dev/null || exit 1
"$make_demo" --library 21 more >/dev/null || exit 1

. "$(dirname "$0")/../lib/test_preamble.sh"
# Every file of a folder as NAME, TAB, its size, time and file number, TAB,
# its checksum: a file that is rewritten or replaced shows a new time or
# number.
snapshot() {
    local here="$PWD"
    (
        cd "$1" || exit 1
        find . -maxdepth 1 -type f -printf '%P\t%s %T@ %i\n' | LC_ALL=C sort >"$here/$2.state"
        find . -maxdepth 1 -type f -printf '%P\0' | xargs -0 sha1sum |
            sed -E 's/^([0-9a-f]+)  (.*)$/\2\t\1/' | LC_ALL=C sort >"$here/$2.sums"
    )
    LC_ALL=C join -t "$(printf '\t')" "$2.state" "$2.sums" >"$2"
}
temporaries() { find "$1" -name '*.tmp' | sort; }

case_name="a fresh run"
summary="$("$convert" -j 4 -o out library)" || fail "exit status $?"
[ "$summary" = "20 banks, 2560 patches written to out" ] || fail "summary: $summary"

case_name="the same run again"
snapshot out first
summary="$("$convert" -j 4 -o out library)" || fail "exit status $?"
[ "$summary" = "20 banks, 2560 patches up to date in out" ] || fail "summary: $summary"
snapshot out again
cmp -s first again || fail "files were written: $(diff first again | head -4)"

case_name="one bank changed, one added"
cp "library/bank 5.fxb" "library/bank 3.fxb"
cp "more/bank 21.fxb" library/
summary="$("$convert" -j 4 -o out library)" || fail "exit status $?"
[[ "$summary" =~ ^21\ banks,\ ([0-9]+)\ patches\ written\ to\ out,\ ([0-9]+)\ unchanged$ ]] || fail "summary: $summary"
written="${BASH_REMATCH[1]:-0}" unchanged="${BASH_REMATCH[2]:-0}"
[ $((written + unchanged)) -eq 2688 ] && [ "$written" -gt 128 ] && [ "$unchanged" -lt 2560 ] ||
    fail "$written written, $unchanged unchanged"
# A file keeps its number and time exactly when its bytes stay the same.
snapshot out changed
read -r kept touched kept_changed < <(awk -F '\t' '
    NR == FNR { state[$1] = $2; sum[$1] = $3; next }
    ($1 in sum) {
        if ($3 == sum[$1]) { kept++; if ($2 != state[$1]) touched++ }
        else if ($2 == state[$1]) keptChanged++
    }
    END { print kept + 0, touched + 0, keptChanged + 0 }' again changed)
[ "$touched" -eq 0 ] || fail "$touched files with the same bytes were rewritten"
[ "$kept_changed" -eq 0 ] || fail "$kept_changed changed files kept their time and number"
[ "$kept" -eq "$unchanged" ] || fail "$kept files kept, the summary says $unchanged unchanged"
[ -z "$(temporaries out)" ] || fail "temporary files left: $(temporaries out)"

# A run replacing every patch (another product identifier each time),
# stopped by a signal once it has begun: in job control mode, so that a
# background run does not ignore SIGINT.
set -m
run_number=0
stop_during_rerun() {
    local signal="$1" status="$2" attempt pid
    case_name="a rerun stopped by SIG$signal"
    for attempt in 1 2 3; do
        run_number=$((run_number + 1))
        "$convert" -q -j 4 --product-id "org.example.Run$run_number" -o out library &
        pid=$!
        # Once the first bank's patches are being replaced.
        while kill -0 "$pid" 2>/dev/null && ! grep -q "org.example.Run$run_number" "out/Acid Bass.repatch"; do
            sleep 0.005
        done
        kill "-$signal" "$pid" 2>/dev/null
        wait "$pid"
        local got=$?
        [ "$got" -eq 0 ] && continue  # it ended before the signal: again
        [ "$got" -eq "$status" ] || fail "exit status $got, expected $status"
        [ -z "$(temporaries out)" ] || fail "temporary files left: $(temporaries out | head -3)"
        return
    done
    fail "three runs ended before the signal reached them"
}
stop_during_rerun TERM 143
stop_during_rerun INT 130
stop_during_rerun HUP 129
stop_during_rerun TERM 143
set +m

case_name="temporary files of killed and of running runs"
touch "out/.Acid Bass.repatch.2365248483-7931.tmp" "out/.Init 9.repatch.12-0.tmp"  # a dead run's
mkdir -p out-per-bank/bank\ 1 && touch "out-per-bank/bank 1/.Init.repatch.7-7.tmp"
# Not of the form: kept.
others=(".Init.repatch.tmp" "Init.repatch.12-0.tmp" ".notes.12-0.tmp" ".Init.repatch.12-0.tmp.bak"
    ".Init.repatch.x12-0.tmp" ".Init.repatch.12-0-1.tmp" ".Init.fxb.12-0.tmp")
for name in "${others[@]}"; do touch "out/$name"; done
mkdir "out/.Folder.repatch.3-4.tmp"
ln -s ../library "out/.Link.repatch.5-6.tmp"
# A running run's: locked, here by this shell.
touch "out/.Live.repatch.99-1.tmp"
exec 9>>"out/.Live.repatch.99-1.tmp"
flock -x 9
"$convert" -q -o out library || fail "exit status $?"
"$convert" -q --per-bank -o out-per-bank library || fail "per bank: exit status $?"
[ ! -e "out/.Acid Bass.repatch.2365248483-7931.tmp" ] && [ ! -e "out/.Init 9.repatch.12-0.tmp" ] ||
    fail "a dead run's temporary file is left"
[ ! -e "out-per-bank/bank 1/.Init.repatch.7-7.tmp" ] || fail "a dead run's temporary file in a bank's folder is left"
[ -e "out/.Live.repatch.99-1.tmp" ] || fail "a running run's temporary file was removed"
for name in "${others[@]}"; do [ -e "out/$name" ] || fail "$name was removed"; done
[ -d "out/.Folder.repatch.3-4.tmp" ] && [ -L "out/.Link.repatch.5-6.tmp" ] && [ -d library ] ||
    fail "a folder or link of that form was touched"
exec 9>&-  # that run ends
"$convert" -q -o out library || fail "exit status $?"
[ ! -e "out/.Live.repatch.99-1.tmp" ] || fail "the temporary file of a run that ended is left"

finish "unchanged patches kept, stopped runs clean"

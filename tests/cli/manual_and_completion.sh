#!/bin/bash
# The manual page and the bash completion say what --help says: every
# tagged paragraph of --help (inputs, options, exit status, examples) stands
# in the manual page as it stands in --help, its version is --version's, and
# the completion offers exactly the options of --help.
#
# manual_and_completion.sh QVXCONVERT MANUAL_PAGE COMPLETION
# (MANUAL_PAGE may be gzip-compressed, as a Debian package installs it)
set -u
convert="$1" manual="$2" completion="$(realpath "$3")"
export LC_ALL=C

. "$(dirname "$0")/../lib/test_preamble.sh"

work="$(mktemp -d /tmp/qvx-manual.XXXXXX)"
trap 'rm -rf "$work"' EXIT

"$convert" --help >"$work/help.txt" || fail "--help exited with $?"
version="$("$convert" --version)" || fail "--version exited with $?"
case "$manual" in
    *.gz) gzip -dc "$manual" >"$work/page.1" || fail "cannot read $manual" ;;
    *) cp "$manual" "$work/page.1" || fail "cannot read $manual" ;;
esac

# "TAG<tab>DESCRIPTION", in order: a tag with its text on the same line after
# two blanks, or alone with the text on the next, deeply indented line.
perl -ne '
    chomp;
    if (/^ {20,}(\S.*)$/ && defined $tag) { print "$tag\t$1\n"; undef $tag; next }
    undef $tag;
    next unless /^  (\S.*)$/;
    my $line = $1;
    if ($line =~ /^(.*?\S)  +(\S.*)$/) { print "$1\t$2\n" } else { $tag = $line }
' "$work/help.txt" >"$work/help.pairs"

# The same from the page: each .TP paragraph's tag and text, roff undone.
perl -ne '
    chomp;
    s/\\f[BIRP]//g; s/\\[,\/&]//g; s/\\-/-/g; s/\\\(aq/\x27/g; s/\\e/\\/g;
    if ($state == 1) { $tag = $_; $state = 2; next }
    if ($state == 2) { print "$tag\t$_\n"; $state = 0; next }
    $state = 1 if $_ eq ".TP";
' "$work/page.1" >"$work/page.pairs"

# The page has more than --help (its FILES section), never less or otherwise.
[ -s "$work/help.pairs" ] || fail "no options found in --help"
missing="$(grep -vxF -f "$work/page.pairs" "$work/help.pairs")"
[ -z "$missing" ] || fail "the manual page does not say, as --help does:
$missing"
extra_options="$(cut -f1 "$work/page.pairs" | grep -E '^-' | grep -vxF -f <(cut -f1 "$work/help.pairs"))"
[ -z "$extra_options" ] || fail "the manual page has options that --help has not: $extra_options"
# In the order of --help, too.
order="$(grep -xF -f "$work/help.pairs" "$work/page.pairs")"
[ "$order" = "$(cat "$work/help.pairs")" ] || fail "the manual page's paragraphs are not in the order of --help"

page_version="$(sed -n 's/^\.TH [^ ]* "[^"]*" "[^"]*" "\([^"]*\)".*/\1/p' "$work/page.1")"
[ "$page_version" = "$version" ] || fail "the manual page is of '$page_version', the program says '$version'"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS EXAMPLES FILES; do
    grep -q "^\.SH \"\?$section\"\?$" "$work/page.1" || fail "the manual page has no $section section"
done
if command -v man >/dev/null; then
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/page.1" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "the manual page does not format cleanly: $warnings"
fi

# The completion: the options of --help, all of them and no others.
help_options="$(cut -f1 "$work/help.pairs" | grep -E '^-' | sed 's/ .*//' | tr ',' '\n' | sort)"
completed_options="$(bash -c '
    source "$1" || exit 1
    COMP_WORDS=(qvxconvert -); COMP_CWORD=1
    _qvxconvert
    printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" | sort)"
[ "$completed_options" = "$help_options" ] || fail "completion offers
$completed_options
but --help has
$help_options"

# Banks, programs and folders as inputs; only folders after -o.
mkdir -p "$work/files/sub folder" && touch "$work/files/a.fxb" "$work/files/B.FXP" "$work/files/notes.txt"
complete_in_files() {
    (cd "$work/files" && bash -c '
        source "$1" || exit 1
        shift
        COMP_WORDS=(qvxconvert "$@"); COMP_CWORD=$(($# ))
        _qvxconvert
        printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$@" | sort | tr '\n' '|')
}
[ "$(complete_in_files "")" = "B.FXP|a.fxb|sub folder|" ] || fail "inputs completed as $(complete_in_files "")"
[ "$(complete_in_files -o "")" = "sub folder|" ] || fail "-o completed as $(complete_in_files -o "")"

finish "the manual page and the completion match --help"

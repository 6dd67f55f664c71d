#!/bin/sh
# make_help_page.sh README VERSION OUTPUT
#
# Makes the help page that the release zip carries beside each plug-in
# module from the README's sections for users: the introduction, "Using
# qvxconvert" and "The plug-in"; the developers' sections stay out. The
# editor's picture is put into the page itself, so that the page is one file
# that can be copied anywhere. Needs cmark-gfm (scripts/install-deps.sh).
set -eu
[ $# -eq 3 ] || {
    echo "usage: $0 README VERSION OUTPUT" >&2
    exit 2
}
readme=$1 version=$2 output=$3
kept_sections="Using qvxconvert|The plug-in"

markdown=$(awk -v kept="$kept_sections" '
    BEGIN { keeping = 1; split(kept, wanted, "|"); for (i in wanted) missing[wanted[i]] = 1 }
    /^```/ { code = !code }
    !code && /^## / {
        title = substr($0, 4)
        keeping = (title in missing) || (title in seen)
        if (title in missing) { delete missing[title]; seen[title] = 1 }
    }
    keeping { print }
    END { for (title in missing) { print "no section \"## " title "\"" > "/dev/stderr"; bad = 1 } exit bad }
' "$readme") || {
    echo "$0: $readme lacks a section the help page needs" >&2
    exit 1
}

body=$(printf '%s\n' "$markdown" | "${CMARK_GFM:-cmark-gfm}" --extension table --to html)

# Images by their path in the repository become data: addresses.
source_dir=$(dirname "$readme")
for image in $(printf '%s\n' "$body" | sed -n 's/.*<img src="\([^":]*\.png\)".*/\1/p' | sort -u); do
    encoded=$(base64 -w 0 "$source_dir/$image")
    body=$(printf '%s\n' "$body" | sed "s|src=\"$image\"|src=\"data:image/png;base64,$encoded\"|g")
done

mkdir -p "$(dirname "$output")"
cat >"$output.tmp" <<HTML
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>QVX Repatch Converter $version Help</title>
<style>
body { font-family: Arial, Helvetica, sans-serif; max-width: 46em; margin: 2em auto; padding: 0 1em; line-height: 1.45; color: #222; }
code, pre { font-family: Consolas, "Courier New", monospace; background: #f3f3f3; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
img { max-width: 100%; }
.version { color: #666; }
</style>
</head>
<body>
<p class="version">Version $version</p>
$body
</body>
</html>
HTML
mv "$output.tmp" "$output"

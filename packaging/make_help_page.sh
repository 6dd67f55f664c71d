#!/bin/sh
# make_help_page.sh MARKDOWN VERSION OUTPUT [TITLE SECTIONS [LEFT_OUT]]
#
# Makes one of the pages for Windows users from Markdown: the whole file, or
# under the heading TITLE only its SECTIONS (titles of "## " sections, joined
# by "|"), without the "### " subsections named in LEFT_OUT (the command
# line's page, from the README's section for users). @VERSION@ becomes the
# version; headings get anchors for the page's own links; images by their
# path beside the Markdown are put into the page itself, so that the page is
# one file that can be copied anywhere. The first "# " heading is the page's
# title. Needs cmark-gfm (scripts/install-deps.sh).
set -eu
[ $# -eq 3 ] || [ $# -eq 5 ] || [ $# -eq 6 ] || {
    echo "usage: $0 MARKDOWN VERSION OUTPUT [TITLE SECTIONS [LEFT_OUT]]" >&2
    exit 2
}
source=$1 version=$2 output=$3 page_title=${4:-} kept_sections=${5:-} left_out=${6:-}

markdown=$(awk -v kept="$kept_sections" -v dropped="$left_out" '
    BEGIN {
        whole = (kept == "")
        keeping = whole
        if (!whole) { split(kept, wanted, "|"); for (i in wanted) missing[wanted[i]] = 1 }
        if (dropped != "") { split(dropped, names, "|"); for (i in names) skip[names[i]] = 1 }
    }
    /^```/ { code = !code }
    !code && !whole && /^## / {
        title = substr($0, 4)
        keeping = (title in missing) || (title in seen)
        if (title in missing) { delete missing[title]; seen[title] = 1 }
        skipping = 0
    }
    !code && /^### / { skipping = (substr($0, 5) in skip) }
    !code && /^## / { skipping = 0 }
    keeping && !skipping { print }
    END { for (title in missing) { print "no section \"## " title "\"" > "/dev/stderr"; bad = 1 } exit bad }
' "$source") || {
    echo "$0: $source lacks a section the page needs" >&2
    exit 1
}
[ -z "$page_title" ] || markdown=$(printf '# %s\n\n%s\n' "$page_title" "$markdown")
markdown=$(printf '%s\n' "$markdown" | sed "s/@VERSION@/$version/g")
title=$(printf '%s\n' "$markdown" | sed -n 's/^# //p' | head -n 1)
[ -n "$title" ] || {
    echo "$0: $source has no \"# \" heading for the title" >&2
    exit 1
}

# Headings get the anchors that GitHub's would: lower case, blanks as "-",
# other punctuation dropped.
body=$(printf '%s\n' "$markdown" | "${CMARK_GFM:-cmark-gfm}" --extension table --to html | awk '
    /^<h[1-6]>.*<\/h[1-6]>$/ {
        level = substr($0, 3, 1)
        text = $0
        sub(/^<h[1-6]>/, "", text); sub(/<\/h[1-6]>$/, "", text)
        anchor = tolower(text)
        gsub(/<[^>]*>/, "", anchor)
        gsub(/&[a-z]+;/, "", anchor)
        gsub(/[^a-z0-9 _-]/, "", anchor)
        gsub(/ /, "-", anchor)
        print "<h" level " id=\"" anchor "\">" text "</h" level ">"
        next
    }
    { print }
')

# Images by their path beside the Markdown become data: addresses.
source_dir=$(dirname "$source")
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
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>$title $version Help</title>
<style>
body { font-family: "Segoe UI", Arial, Helvetica, sans-serif; max-width: 46em; margin: 2em auto; padding: 0 1em; line-height: 1.45; color: #222; }
code, pre { font-family: Consolas, "Courier New", monospace; background: #f3f3f3; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
img { max-width: 100%; border: 1px solid #ccc; }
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

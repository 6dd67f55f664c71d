#!/bin/sh
# Makes the pack that make_test_pack wrote into FOLDER/pack into zips as the
# tools that people use make them:
#  - FOLDER/methods/METHOD.zip by 7-Zip for Deflate64, BZip2, LZMA and PPMd
#    (which is not read), and FOLDER/methods/mixed.zip with each folder of
#    the pack in another method, Zstandard among them (from make_test_pack's
#    FOLDER/methods/Zstandard-part.zip, as no tool that Debian has writes
#    it);
#  - FOLDER/names/Info-ZIP.zip by Info-ZIP's zip, which stores the names in
#    UTF-8 without saying so, as on Linux and macOS, and
#    FOLDER/names/bsdtar.zip by bsdtar, which says so;
#  - FOLDER/mac/: a Mac's metadata beside the pack (below).
# Exits 77 when a tool is missing (scripts/install-deps.sh installs them).
#
# tool_packs.sh FOLDER
set -eu
for tool in 7z zip bsdtar; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is missing (scripts/install-deps.sh installs it)"
        exit 77
    fi
done
folder=$(cd "$1" && pwd)
methods="$folder/methods" names="$folder/names"
mkdir -p "$methods" "$names"
cd "$folder/pack"
for method in Deflate64 BZip2 LZMA PPMd; do
    rm -f "$methods/$method.zip"
    7z a -tzip -mm="$method" "$methods/$method.zip" . >/dev/null
done
# 7-Zip adds to a zip and keeps the entries it has as they are.
cp "$methods/Zstandard-part.zip" "$methods/mixed.zip"
7z a -tzip -mm=Deflate64 "$methods/mixed.zip" Basses >/dev/null
7z a -tzip -mm=BZip2 "$methods/mixed.zip" Leads "READ ME.txt" >/dev/null
7z a -tzip -mm=LZMA "$methods/mixed.zip" Café Ωmega.FXB >/dev/null
7z a -tzip -mm=Deflate "$methods/mixed.zip" Extras >/dev/null

rm -f "$names/Info-ZIP.zip" "$names/bsdtar.zip"
zip -q -r "$names/Info-ZIP.zip" .
# Of ".", as a user gives it, bsdtar names every entry "./…", which unpacks
# as the names without it.
bsdtar --format zip -cf "$names/bsdtar.zip" .

# A Mac's metadata, as it lays it out: FOLDER/mac/stick, the pack copied to
# a FAT or exFAT stick, with an AppleDouble file beside every file
# ("._Growl.fxb"); FOLDER/mac/stick.zip, that stick zipped; and
# FOLDER/mac/Archive-Utility.zip, the pack as a Mac's Archive Utility zips
# the folder "Pack", with the AppleDouble files under "__MACOSX/Pack/".
mac="$folder/mac"
rm -rf "$mac" && mkdir -p "$mac/stick" "$mac/utility/Pack" "$mac/utility/__MACOSX"
cp -R . "$mac/stick/"
cp -R . "$mac/utility/Pack/"
# apple_double FILE: the AppleDouble file of FILE, beside it or under the
# folder given as $2: the signature, the version, "Mac OS X" and a Finder
# info entry.
apple_double() {
    target="${2:-$(dirname "$1")}/._$(basename "$1")"
    mkdir -p "$(dirname "$target")"
    { printf '\000\005\026\007\000\002\000\000Mac OS X        \000\002'
      head -c 4070 /dev/zero; } >"$target"
}
(cd "$mac/stick" && find . -type f ! -name '._*' | while read -r file; do apple_double "$file"; done)
(cd "$mac/utility" && find Pack -type f | while read -r file; do
    apple_double "$file" "__MACOSX/$(dirname "$file")"
done)
rm -f "$mac/stick.zip" "$mac/Archive-Utility.zip"
(cd "$mac/stick" && zip -q -r "$mac/stick.zip" .)
(cd "$mac/utility" && zip -q -r "$mac/Archive-Utility.zip" Pack __MACOSX)

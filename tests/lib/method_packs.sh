#!/bin/sh
# Makes the pack that make_test_pack wrote into FOLDER/pack as zips of the
# compression methods 7-Zip offers: FOLDER/methods/METHOD.zip for Deflate64,
# BZip2, LZMA and PPMd (which is not read), and FOLDER/methods/mixed.zip with
# each folder of the pack in another method, Zstandard among them (from
# make_test_pack's FOLDER/methods/Zstandard-part.zip, as no tool that
# Debian has writes it). Exits 77 without 7-Zip (scripts/install-deps.sh).
#
# method_packs.sh FOLDER
set -eu
if ! command -v 7z >/dev/null 2>&1; then
    echo "skipped: 7z is missing (scripts/install-deps.sh installs it)"
    exit 77
fi
folder=$(cd "$1" && pwd)
methods="$folder/methods"
mkdir -p "$methods"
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

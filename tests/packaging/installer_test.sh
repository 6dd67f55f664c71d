#!/bin/sh
# The installer under Wine, as a script would run it, in a fresh prefix:
# a silent install into the usual folders and its silent uninstall; then one
# into folders of the user's choice (one of them with the user's own files),
# our host loading the installed 64-bit plug-in, an install again into
# another folder (under one the installer makes), and the uninstall that
# leaves the user's files and nothing else; one folder for both plug-ins is
# refused; the setup's version information. The installer is made first
# (`--target installer`), from the web page and the 32-bit module as
# scripts/test.sh builds them before this build's tests.
# installer_test.sh WINE_RUN CMAKE BUILD_DIR INSTALLER HOST_CHECKS WEB_PAGE PLUGIN32 WORKDIR
#                   VERSION_CHECK VERSION PRODUCT PUBLISHER
set -eu
if [ $# -ne 12 ]; then
    echo "usage: $0 WINE_RUN CMAKE BUILD_DIR INSTALLER HOST_CHECKS WEB_PAGE PLUGIN32 WORKDIR" \
        "VERSION_CHECK VERSION PRODUCT PUBLISHER" >&2
    exit 2
fi
wine_run=$1 cmake=$2 build_dir=$3 installer=$4 host_checks=$5 web_page=$6 plugin32=$7 workdir=$8
version_check=$9 version=${10} product=${11} publisher=${12}
. "$(dirname "$0")/../lib/test_preamble.sh"
require_tools "scripts/install-deps.sh installs it" wine wineserver timeout makensis
fresh_workdir
for part in "$web_page" "$plugin32"; do
    if [ ! -f "$part" ]; then
        # In CI every part is built first: a missing one is a fault there.
        [ "${CI:-}" = true ] && give_up "no $part to put into the installer"
        echo "skipped: no $part to put into the installer; build it first (scripts/package.sh does)"
        exit 77
    fi
done
"$cmake" --build "$build_dir" --target installer >"$workdir/build.log" 2>&1 ||
    give_up "the installer could not be made (see $workdir/build.log)"

export QVX_WINEPREFIX="$workdir/prefix"
export WINEPREFIX="$QVX_WINEPREFIX"
# No window is needed: everything runs silently.
unset DISPLAY WAYLAND_DISPLAY
trap 'timeout 20 wineserver -k 2>/dev/null || true' EXIT

problems=""
problem() { problems="$problems
  - $1"; }
# Runs a Windows program and waits until the prefix is idle again (an
# uninstaller goes on in a copy of itself); the registry is saved by then.
run() {
    timeout 120 "$wine_run" "$@" >>"$workdir/wine.log" 2>&1 || give_up "failed: $* (see $workdir/wine.log)"
    timeout 60 wineserver -w
}

timeout 180 "$wine_run" wineboot --init >>"$workdir/wine.log" 2>&1 || give_up "wineboot could not make the prefix"
timeout 60 wineserver -w
drive="$WINEPREFIX/drive_c"
key='Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\QVX_RE_Converter'
registered() { grep -q "^\[$key\]" "$WINEPREFIX/system.reg"; }
uninstaller="$drive/Program Files/QVX Repatch Converter/Uninstall.exe"
installed_files="QVX_RE_Converter.dll|QVX_RE_Converter Help.html|QVX_RE_Converter Web Page/index.html"

expect_installed() { # FOLDER
    old_ifs=$IFS IFS='|'
    for file in $installed_files; do
        [ -f "$1/$file" ] || problem "${1#"$drive"/}/$file was not installed"
    done
    IFS=$old_ifs
}
expect_machine() { # FILE HEX
    offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    machine=$(od -An -tx1 -j$((offset + 4)) -N2 "$1" | tr -d ' ')
    [ "$machine" = "$2" ] || problem "${1#"$drive"/}: PE machine $machine, not $2"
}
# Everything under FOLDER, one path a line.
tree_of() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }
# A value of the list of programs' entry, as regedit saves it.
registered_value() { # NAME
    sed -n "/^\[$key\]/,/^\[/p" "$WINEPREFIX/system.reg" | sed -n "s/^\"$1\"=//p"
}
# The bytes of our files in FOLDER, in KB.
installed_kb() { # FOLDER
    (cd "$1" && find QVX_RE_Converter.dll "QVX_RE_Converter Help.html" "QVX_RE_Converter Web Page" -type f \
        -exec cat {} + | wc -c | awk '{ printf "%d", $1 / 1024 }')
}

# 0. The setup says which release it is.
(cd "$workdir" && timeout 60 "$wine_run" "$version_check" "$installer" "$version" "$product" "$publisher" \
    "$product setup" >"$workdir/version.log" 2>&1) || problem "the setup's version information: $(cat "$workdir/version.log")"

# 1. The usual folders, nothing chosen: the 64-bit plug-in only.
run "$installer" /S
vst64="$drive/Program Files/Common Files/VST2"
vst32="$drive/Program Files (x86)/Common Files/VST2"
expect_installed "$vst64"
[ -f "$vst64/QVX_RE_Converter.dll" ] && expect_machine "$vst64/QVX_RE_Converter.dll" 6486
[ ! -e "$vst32/QVX_RE_Converter.dll" ] || problem "the 32-bit plug-in was installed without being chosen"
[ -f "$uninstaller" ] || problem "no uninstaller in Program Files"
registered || problem "no entry in Windows' list of programs"
grep -q '"QuietUninstallString"=.*Uninstall.exe\\" /S' "$WINEPREFIX/system.reg" ||
    problem "the list of programs does not say how to uninstall silently"
[ "$(registered_value Publisher)" = "\"$publisher\"" ] ||
    problem "the list of programs names the publisher as [$(registered_value Publisher)], not $publisher"
# The size it shows: our files, give or take NSIS's rounding of each to a KB.
size_hex=$(registered_value EstimatedSize | sed -n 's/^dword://p')
[ -n "$size_hex" ] && [ -f "$vst64/QVX_RE_Converter.dll" ] && {
    size=$((0x$size_hex)) files=$(installed_kb "$vst64")
    [ "$size" -ge "$files" ] && [ "$size" -le $((files + files / 10 + 64)) ] ||
        problem "the list of programs says $size KB, where the files take $files KB"
} || problem "the list of programs shows no size"
run "$uninstaller" /S
[ ! -e "$vst64" ] || problem "the uninstaller left $(tree_of "$vst64" | tr '\n' ' ') in the VST2 folder it had made"
[ ! -e "${uninstaller%/*}" ] || problem "the uninstaller's own folder stayed"
! registered || problem "the entry in the list of programs stayed"

# 2. Folders of the user's choice, the 64-bit one already holding the user's
# files; a file the user puts beside the plug-in afterwards.
mine64="$drive/Audio/My VST 64"
mine32="$drive/Audio/My VST 32"
mkdir -p "$mine64/Other Maker"
printf 'not ours' >"$mine64/Other Plugin.dll"
printf 'not ours' >"$mine64/Other Maker/Synth.dll"
before=$(tree_of "$mine64")
# As a script gives them: Wine would quote an argument with blanks whole,
# and the installer takes /D= only unquoted, so a batch file says it.
# The setup's exit code goes into $drive/status.txt.
install_with() { # ARGUMENTS
    cp "$installer" "$drive/setup.exe"
    printf '@C:\\setup.exe %s\r\n@echo %%ERRORLEVEL%% > C:\\status.txt\r\n@exit 0\r\n' "$1" >"$drive/install.bat"
    run cmd /c 'C:\install.bat'
    rm "$drive/setup.exe" "$drive/install.bat"
}
status_of_setup() { tr -dc '0-9' <"$drive/status.txt"; }

# One folder for both plug-ins, which have the same file name: refused, and
# nothing installed.
install_with '/S /VST32=C:\VSTX\ /D=C:\vstx'
[ "$(status_of_setup)" = 2 ] || problem "one folder for both plug-ins ended with exit code $(status_of_setup), not 2"
[ ! -e "$drive/VSTX" ] && [ ! -e "$drive/vstx" ] || problem "one folder for both plug-ins was installed into"
! registered || problem "one folder for both plug-ins made an entry in the list of programs"
install_with '/S /VST32="C:\Audio\My VST 32" /D=C:\Audio\My VST 64'
[ "$(status_of_setup)" = 0 ] || problem "the install into chosen folders ended with exit code $(status_of_setup)"
expect_installed "$mine64"
expect_installed "$mine32"
[ -f "$mine32/QVX_RE_Converter.dll" ] && expect_machine "$mine32/QVX_RE_Converter.dll" 4c01
[ ! -e "$drive/Program Files/Common Files/VST2/QVX_RE_Converter.dll" ] ||
    problem "the plug-in went to the usual folder in place of the chosen one"
if [ -f "$mine64/QVX_RE_Converter.dll" ]; then
    # Our host loads the installed module from its place.
    (cd "$workdir" && timeout 120 "$wine_run" "$host_checks" 'C:\Audio\My VST 64\QVX_RE_Converter.dll' \
        >"$workdir/host_checks.log" 2>&1) || problem "the host checks failed on the installed plug-in (see $workdir/host_checks.log)"
    timeout 60 wineserver -w
fi
printf 'mine' >"$mine64/My notes.txt"
expected=$(printf '%s\n./My notes.txt\n' "$before" | LC_ALL=C sort)

# 3. Installed again into another 64-bit folder, under folders that are
# not there yet: the old one keeps only the user's files; the 32-bit
# plug-in stays where it was chosen.
moved64="$drive/Studio/Plug-ins/New VST 64"
install_with '/S /D=C:\Studio\Plug-ins\New VST 64'
expect_installed "$moved64"
expect_installed "$mine32"
after=$(tree_of "$mine64")
[ "$after" = "$expected" ] || problem "after the install into another folder the old one holds:
$after"

run "$uninstaller" /S
after=$(tree_of "$mine64")
[ "$after" = "$expected" ] || problem "after the uninstall the user's folder holds:
$after"
for made in "$mine32" "$drive/Studio"; do
    [ ! -e "$made" ] || problem "the uninstaller left $(tree_of "$made" | tr '\n' ' ') in the folder it had made"
done
! registered || problem "the entry in the list of programs stayed"

if [ -n "$problems" ]; then
    give_up "the installer does not do what it should:$problems"
fi
echo "installed, loaded and uninstalled cleanly"

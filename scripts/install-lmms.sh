#!/bin/sh
# Installs a real VST host for the 32-bit plug-in test: Debian's 32-bit LMMS
# and its Wine-based VST server, from Debian's i386 packages.
# Safe to run again: nothing is fetched when everything is present.
set -eu

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# wine32 runs the server that hosts the Windows plug-in; sox is the test's
# meter for the rendered WAV.
packages="lmms:i386 lmms-vst-server:i386 wine32:i386 wine sox"

missing=""
for pkg in $packages; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done

if [ -n "$missing" ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

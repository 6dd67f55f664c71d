#!/bin/sh
# Installs what the editor's end-to-end test under Wine needs beyond the
# Windows build: a virtual X server, xdotool to find windows and drive the
# mouse and keyboard, and ImageMagick's import for the window's screenshot.
# Safe to run again: packages already present are left alone.
set -eu

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

packages="xvfb xauth xdotool imagemagick x11-utils"

missing=""
for pkg in $packages; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done

if [ -n "$missing" ]; then
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

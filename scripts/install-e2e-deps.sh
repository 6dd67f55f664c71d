#!/bin/sh
# Installs what the editor's end-to-end test under Wine needs beyond the
# Windows build (scripts/install-deps.sh): a virtual X server, xdotool to find
# windows and drive the mouse and keyboard, and ImageMagick's import for the
# window's screenshot.
# Safe to run again: nothing is fetched when everything is present.
set -eu

. "$(dirname "$0")/lib/packages.sh"

install_packages xvfb xdotool imagemagick

#!/bin/sh
# Installs what the editor's end-to-end tests under Wine need beyond the
# Windows build (scripts/install-deps.sh): a virtual X server, xdotool to find
# windows and drive the mouse and keyboard, xwininfo to find a host's
# subwindows, and ImageMagick's import for the window's screenshot.
# Safe to run again: nothing is fetched when everything is present.
set -eu

. "$(dirname "$0")/lib/packages.sh"

install_packages xvfb xdotool x11-utils imagemagick

#!/bin/sh
# Installs a real VST host for the 32-bit plug-in test: Debian's 32-bit LMMS
# and its Wine-based VST server, from Debian's i386 packages.
# Safe to run again: nothing is fetched when everything is present.
set -eu

. "$(dirname "$0")/lib/packages.sh"

# wine32 runs the server that hosts the Windows plug-in; sox is the test's
# meter for the rendered WAV.
install_packages lmms:i386 lmms-vst-server:i386 wine32:i386 wine sox

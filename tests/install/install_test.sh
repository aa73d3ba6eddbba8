#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix, twice: everything lands where the desktop
# expects it, and a settings file already beside the program is never replaced.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/korvane bin/korvane-defs bin/korvane.ini \
            share/applications/org.korvane.Korvane.desktop \
            share/icons/hicolor/scalable/apps/org.korvane.Korvane.svg \
            share/icons/hicolor/32x32/apps/org.korvane.Korvane.png \
            share/icons/hicolor/256x256/apps/org.korvane.Korvane.png; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
desktop="$prefix/share/applications/org.korvane.Korvane.desktop"
grep -qx 'Categories=AudioVideo;Audio;Midi;' "$desktop" || { echo "wrong categories"; exit 1; }
grep -qx 'Icon=org.korvane.Korvane' "$desktop" || { echo "wrong icon name"; exit 1; }
"$prefix/bin/korvane-defs" "$prefix/bin/korvane.ini" | grep -q '^key 1: SLIDER 0 "Modulation"' ||
  { echo "the installed starter settings do not read"; exit 1; }

printf '[Controllers]\n1=SLIDER Mine 176 7 L\n' > "$prefix/bin/korvane.ini"
cmake --install "$build" --prefix "$prefix" >/dev/null
grep -q 'SLIDER Mine' "$prefix/bin/korvane.ini" || { echo "the user's settings were replaced"; exit 1; }
echo "install test passed"

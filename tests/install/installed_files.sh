# SPDX-License-Identifier: GPL-3.0-or-later
# check_installed_files PREFIX: the files an installation holds, checked with the desktop's
# own tools. Shared by the install test and the package test.
check_installed_files() {
  local prefix=$1 file
  for file in bin/korvane bin/korvane-defs share/korvane/korvane.ini \
              share/applications/org.korvane.Korvane.desktop \
              share/metainfo/org.korvane.Korvane.metainfo.xml \
              share/icons/hicolor/scalable/apps/org.korvane.Korvane.svg \
              share/icons/hicolor/32x32/apps/org.korvane.Korvane.png \
              share/icons/hicolor/256x256/apps/org.korvane.Korvane.png; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; return 1; }
  done
  [ -e "$prefix/bin/korvane.ini" ] && { echo "settings installed beside the program"; return 1; }

  local desktop=$prefix/share/applications/org.korvane.Korvane.desktop
  grep -qx 'Categories=AudioVideo;Audio;Midi;' "$desktop" || { echo "wrong categories"; return 1; }
  grep -qx 'Icon=org.korvane.Korvane' "$desktop" || { echo "wrong icon name"; return 1; }
  local said
  said=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$said" ] ||
    { echo "desktop-file-validate: $said"; return 1; }
  appstreamcli validate --no-net "$prefix/share/metainfo/org.korvane.Korvane.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "$prefix/share/metainfo/org.korvane.Korvane.metainfo.xml"; return 1; }

  local page rendered
  for page in korvane korvane-defs; do
    file=$prefix/share/man/man1/$page.1
    [ -f "$file" ] || file=$file.gz  # a package compresses its pages
    [ -f "$file" ] || { echo "no manual page $page(1)"; return 1; }
    said=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
    [ -z "$said" ] || { echo "$page(1) renders with warnings: $said"; return 1; }
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null)
    grep -q "^NAME" <<<"$rendered" && grep -q -- "--version" <<<"$rendered" ||
      { echo "$page(1) does not render"; return 1; }
  done

  said=$("$prefix/bin/korvane-defs" "$prefix/share/korvane/korvane.ini")
  grep -q '^key 1: SLIDER 0 "Modulation"' <<<"$said" || { echo "the installed starter settings do not read"; return 1; }
  local program
  for program in korvane korvane-defs; do
    said=$(env -i "$prefix/bin/$program" --version) && grep -q 'GPL-3.0-or-later' <<<"$said" ||
      { echo "$program --version fails: $said"; return 1; }
  done
}

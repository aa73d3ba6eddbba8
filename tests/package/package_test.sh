#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a built Debian package: its fields, that its Depends name the package of every
# library the programs load, stripped programs, the Debian files; then unpacks it into a
# scratch root and runs the programs from there, as a user with a read-only installation
# and as root, whose settings must land in their own config folders.
# Usage: package_test.sh KORVANE.deb   (as root)
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
fail() { echo "package test: $*"; exit 1; }

[ "$(dpkg-deb -f "$deb" Package)" = korvane ] || fail "not the korvane package"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "korvane_${version}_${arch}.deb" ] || fail "named $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depended=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')  # the package names alone

dpkg -x "$deb" "$scratch/root"
usr=$scratch/root/usr
# shellcheck source=tests/install/installed_files.sh
source "$here/../install/installed_files.sh"
check_installed_files "$usr"

libraries=$(ldconfig -p)
for program in korvane korvane-defs; do
  binary=$usr/bin/$program
  sections=$(readelf -S "$binary")
  grep -q '\.debug_info' <<<"$sections" && fail "$program is not stripped"
  # Each library the program needs belongs to a package that Depends names.
  for soname in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(awk -v lib="$soname" '$1 == lib && /x86-64/ { print $NF }' <<<"$libraries" | sed -n 1p)
    [ -n "$path" ] || fail "$program needs $soname, which is not installed here"
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null) ||
      fail "no package holds $path"
    owner=${owner%%:*}
    grep -qxF "$owner" <<<"$depended" || fail "Depends lacks $owner (for $soname)"
  done
done

doc=$usr/share/doc/korvane
[ "$(sed -n 1p "$doc/copyright")" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
  fail "the copyright file is not machine-readable"
grep -q '^License: GPL-3+$' "$doc/copyright" || fail "the copyright file names no licence"
changes=$(zcat "$doc/changelog.gz")
grep -q "^korvane ($version)" <<<"$changes" || fail "no changelog for $version"
[ -f "$usr/share/man/man1/korvane.1.gz" ] && [ -f "$usr/share/man/man1/korvane-defs.1.gz" ] ||
  fail "manual pages not compressed in share/man/man1"

# The rig's systemd user unit: installed, never enabled by the package itself.
unit=$usr/lib/systemd/user/korvane.service
[ -f "$unit" ] || fail "the rig's user unit is not installed"
grep -qx 'ExecStart=/usr/bin/korvane --no-window --start' "$unit" || fail "the user unit runs something else"
dpkg-deb -e "$deb" "$scratch/control"
grep -Eq "deb-systemd-helper --user debian-installed '?korvane\.service'?" "$scratch/control/postinst" &&
  ! grep -q 'new installations run enable' "$scratch/control/postinst" ||
  fail "the package enables the user unit by itself"

"$here/../install/installed_settings.sh" "$usr"
echo "package test passed: $(basename "$deb")"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows packages under wine64, in the build's Wine prefix (its MIDI driver is the
# tests' recording one): the installer installs silently into Program Files with a Start
# menu entry and an uninstall entry, the installed program runs (its command line, and its
# window under the display of DISPLAY, closed as Windows closes it), and the uninstaller
# removes all it installed; the zip's folder runs where it is unpacked and keeps its
# settings there, none in %APPDATA%.
# Usage: tests/windows/package_test.sh BUILD-FOLDER   (after scripts/windows-package)
set -euo pipefail
build=$(realpath "$1")
run=$build/wine-run
prefix=$build/wine-prefix
drive=$prefix/drive_c
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/package/korvane-$version-windows-x64-setup.exe
zip=$build/package/korvane-$version-windows-x64.zip
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export KVREC_DEVICES="Korvane Recorder 1|Korvane Recorder 2"

# Waits for a condition, up to $2 tenths of a second.
soon() { for _ in $(seq "${2:-100}"); do eval "$1" && return 0; sleep 0.1; done; return 1; }

# Opens the program's window, then closes it as Windows' taskkill does (WM_CLOSE), which
# saves its settings; the window must have been there.
open_and_close() {  # Windows path of korvane.exe
  [ -n "${DISPLAY:-}" ] || { echo "(no display: the window is not opened)"; return 0; }
  "$run" "$1" >/dev/null 2>&1 &
  local pid=$!
  # Up by then (a start takes about a second): taskkill finds its window, or fails.
  sleep 4
  kill -0 "$pid" 2>/dev/null || fail "the window did not stay open"
  "$run" taskkill /im korvane.exe >/dev/null 2>&1 || fail "taskkill found no window to close"
  soon '! kill -0 $pid 2>/dev/null' 150 || { fail "the window did not close"; kill "$pid" 2>/dev/null; }
  wait "$pid" 2>/dev/null || true
}

echo "-- the installer"
rm -rf "$drive/Program Files/Korvane" "$drive/users/$(id -un)/AppData/Roaming/Korvane"
"$run" "$setup" /S || fail "the installer failed"
installed=$drive/Program\ Files/Korvane
for f in korvane.exe korvane-defs.exe korvane.ini Qt6Widgets.dll SDL2.dll platforms/qwindows.dll \
  styles/qwindowsvistastyle.dll uninstall.exe LICENSE.txt; do
  [ -f "$installed/$f" ] || fail "not installed: $f"
done
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Korvane"
[ -f "$menu/Korvane.lnk" ] || fail "no Start menu entry"
"$run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvane' /v UninstallString \
  >/dev/null 2>&1 || fail "no uninstall entry"
exe='C:\Program Files\Korvane\korvane.exe'
[ "$("$run" "$exe" --version | head -n 1 | tr -d '\r')" = "korvane $version" ] || fail "--version"
[ "$("$run" "$exe" --list-outputs | tr -d '\r')" = $'Korvane Recorder 1\nKorvane Recorder 2' ] ||
  fail "--list-outputs does not list the driver's devices"
open_and_close "$exe"

echo "-- the uninstaller"
"$run" 'C:\Program Files\Korvane\uninstall.exe' /S || fail "the uninstaller failed"
# It copies itself away and goes on from there, the Start menu and the registry after the
# folder: each is waited for.
soon '[ ! -e "$installed" ]' || fail "left behind: $(ls "$installed" 2>&1 | tr '\n' ' ')"
soon '[ ! -e "$menu" ]' || fail "the Start menu entry is still there"
soon '! "$run" reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvane" >/dev/null 2>&1' 30 ||
  fail "the uninstall entry is still there"

echo "-- the zip"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && unzip -q "$zip")
portable=$unpacked/Korvane
appdata=$drive/users/$(id -un)/AppData/Roaming/Korvane
rm -rf "$appdata"
windows_exe=$("$run" winepath -w "$portable/korvane.exe" 2>/dev/null | tr -d '\r')
[ "$("$run" "$windows_exe" --list-outputs | tr -d '\r')" = $'Korvane Recorder 1\nKorvane Recorder 2' ] ||
  fail "the zip's program does not list the driver's devices"
# A key taken out of its settings comes back with the close's save, in the zip's folder.
sed -i '/^Period=/d' "$portable/korvane.ini"
open_and_close "$windows_exe"
if [ -n "${DISPLAY:-}" ]; then
  grep -q $'^Period=' "$portable/korvane.ini" || fail "the zip's folder did not keep the settings"
  grep -q $'\r$' "$portable/korvane.ini" || fail "the settings lost their CR LF line ends"
fi
[ ! -e "$appdata" ] || fail "a portable run wrote %APPDATA%\\Korvane"

[ "$failures" -eq 0 ] || { echo "$failures package checks failed"; exit 1; }
echo "the Windows packages install, run and uninstall"

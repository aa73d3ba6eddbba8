#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line of the real programs: help and version print and end with 0 before any
# window (a display that does not exist would make Qt abort), and a start without any
# display ends with one line and 1.
set -uo pipefail
bin=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# run EXPECTED-CODE ENV... -- PROGRAM ARGS...: runs with exactly that environment.
run() {
  local expected=$1 code
  shift
  local environment=()
  while [ "$1" != "--" ]; do environment+=("$1"); shift; done
  shift
  # A sanitizer build's options (its suppressions of system libraries' leaks) go along.
  local option
  for option in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!option:-}" ] && environment+=("$option=${!option}")
  done
  env -i "${environment[@]}" timeout 20 "$@" >"$out" 2>"$err"
  code=$?
  [ "$code" -eq "$expected" ] || fail "$* (${environment[*]}): exit $code, not $expected: $(cat "$err")"
}

for environment in "" "DISPLAY=:4242" "WAYLAND_DISPLAY=nowhere-4242" "QT_QPA_PLATFORM=offscreen"; do
  for option in -h --help; do
    run 0 $environment -- "$bin/korvane" "$option"
    head -n 1 "$out" | grep -qx 'Usage: korvane \[OPTION\]...' || fail "korvane $option: no usage"
    [ -s "$err" ] && fail "korvane $option wrote to standard error: $(cat "$err")"
  done
  run 0 $environment -- "$bin/korvane" --version
  head -n 1 "$out" | grep -qx 'korvane [0-9.]*' || fail "korvane --version: no version line"
  grep -q 'GPL-3.0-or-later' "$out" || fail "korvane --version: no licence"
done

# The pads' listing needs no display; with nothing plugged in it says so.
for environment in "" "DISPLAY=:4242"; do
  run 0 $environment -- "$bin/korvane" --list-pads
  [ "$(cat "$out")" = "No joystick or pad is connected." ] || fail "korvane --list-pads: $(cat "$out")"
done
env -i "$bin/korvane" --list-pads >/dev/full 2>/dev/null && fail "korvane --list-pads >/dev/full exited 0"

run 0 -- "$bin/korvane-defs" --version
head -n 1 "$out" | grep -qx 'korvane-defs [0-9.]*' || fail "korvane-defs --version: no version line"
grep -q 'GPL-3.0-or-later' "$out" || fail "korvane-defs --version: no licence"

for environment in "" "DISPLAY=" "WAYLAND_DISPLAY="; do
  run 1 $environment -- "$bin/korvane"
  [ "$(cat "$err")" = "no display: Korvane needs a desktop session (X11 or Wayland)" ] ||
    fail "no display ($environment): $(cat "$err")"
  [ -s "$out" ] && fail "no display ($environment): wrote to standard output"
done

# The window with a set that the file does not have: one line naming the sets, and 2,
# before any window; the file is left as it was.
settings=$(mktemp --suffix=.ini)
trap 'rm -f "$out" "$err" "$settings"' EXIT
printf '[Sets]\nActive=Lead\n[Set.Lead]\nButton1/b1Channel=2\n[Set.Bass]\n' >"$settings"
before=$(cat "$settings")
run 2 QT_QPA_PLATFORM=offscreen -- "$bin/korvane" --settings "$settings" --set Solo
# Qt may say something of its own first.
[ "$(tail -n 1 "$err")" = "korvane: no such set: Solo (the sets are: Lead, Bass)" ] ||
  fail "korvane --set Solo: $(cat "$err")"
[ "$(cat "$settings")" = "$before" ] || fail "korvane --set Solo changed the settings file"
run 2 QT_QPA_PLATFORM=offscreen -- "$bin/korvane" --set=
[ "$(cat "$err")" = "korvane: --set needs a set's name" ] || fail "korvane --set=: $(cat "$err")"

# An option that neither Korvane nor Qt knows ends the window's start as it ends the rig's,
# with one line and 2; Qt's own options still pass.
for bogus in --bogus -bogus stray; do
  run 2 QT_QPA_PLATFORM=offscreen -- "$bin/korvane" --settings "$settings" "$bogus"
  [ "$(tail -n 1 "$err")" = "korvane: unknown option $bogus (korvane --help lists them)" ] ||
    fail "korvane $bogus: $(cat "$err")"
done
run 2 QT_QPA_PLATFORM=offscreen -- "$bin/korvane" --settings "$settings" -style fusion --bogus
[ "$(tail -n 1 "$err")" = "korvane: unknown option --bogus (korvane --help lists them)" ] ||
  fail "korvane -style fusion --bogus: $(cat "$err")"
[ "$(cat "$settings")" = "$before" ] || fail "korvane --bogus changed the settings file"

# A help that cannot be written is not a success.
env -i "$bin/korvane" --help >/dev/full 2>/dev/null && fail "korvane --help >/dev/full exited 0"

[ "$failed" -eq 0 ] && echo "command line test passed"
exit "$failed"

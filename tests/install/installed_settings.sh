#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts an installed korvane (PREFIX/bin/korvane) as an unprivileged user and as root, and
# checks that its settings land in that user's config folder as a copy of the starter,
# while the installation is left byte for byte as it was.
# Usage: installed_settings.sh PREFIX   (as root it runs the user's case as "nobody")
set -euo pipefail
prefix=$1
korvane=$prefix/bin/korvane
starter=$prefix/share/korvane/korvane.ini
scratch=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"


snapshot() { (cd "$prefix" && find . -printf '%p %m %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
before=$(snapshot)

# start NAME AS-USER EXPECTED-SETTINGS ENV...: the program under Qt's offscreen platform,
# until its settings file exists and it has run a moment longer; then it is stopped.
start() {
  local name=$1 as=$2 expected=$3
  shift 3
  local runner=()
  [ "$as" = nobody ] && [ "$(id -u)" -eq 0 ] && runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 JACK_NO_START_SERVER=1 "$@" \
    "${runner[@]}" "$korvane" >"$scratch/$name.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [ -f "$expected" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$name: korvane ended by itself:"
    cat "$scratch/$name.log"
    exit 1
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  [ -f "$expected" ] || { echo "$name: no settings at $expected"; exit 1; }
  [ "$(stat -c %U "$expected")" = "$as" ] || { echo "$name: $expected does not belong to $as"; exit 1; }
}

# The starter's definitions came along (a close may have added the user's choices since).
holds_starter() {
  local line
  while IFS= read -r line; do
    grep -qxF -- "$line" "$1" || { echo "$1 lacks the starter's line: $line"; exit 1; }
  done < <(sed -n '/^\[Controllers\]/,/^$/p' "$starter")
}

mkdir -p "$scratch/user" "$scratch/root" "$scratch/xdg"
if [ "$(id -u)" -ne 0 ]; then
  # Without root only the user's own case can be tried (and the installation is theirs).
  start user "$(id -un)" "$scratch/user/.config/korvane/korvane.ini" HOME="$scratch/user"
  holds_starter "$scratch/user/.config/korvane/korvane.ini"
  [ "$before" = "$(snapshot)" ] || { echo "the installation changed"; exit 1; }
  echo "installed settings land in the user's folder (not run as root: root's case untried)"
  exit 0
fi
chown nobody: "$scratch/user"
start user nobody "$scratch/user/.config/korvane/korvane.ini" HOME="$scratch/user"
holds_starter "$scratch/user/.config/korvane/korvane.ini"
start root root "$scratch/root/.config/korvane/korvane.ini" HOME="$scratch/root"
holds_starter "$scratch/root/.config/korvane/korvane.ini"
start xdg root "$scratch/xdg/korvane/korvane.ini" HOME="$scratch/root" XDG_CONFIG_HOME="$scratch/xdg"
holds_starter "$scratch/xdg/korvane/korvane.ini"

# A second start keeps the user's own file: no starter copied over it.
printf '[Settings]\nPeriod=20\n' >"$scratch/root/.config/korvane/korvane.ini"
start again root "$scratch/root/.config/korvane/korvane.ini" HOME="$scratch/root"
grep -qx 'Period=20' "$scratch/root/.config/korvane/korvane.ini" &&
  ! grep -q '^\[Controllers\]' "$scratch/root/.config/korvane/korvane.ini" ||
  { echo "the user's own settings were replaced"; exit 1; }

[ "$before" = "$(snapshot)" ] || { echo "the installation changed"; diff <(echo "$before") <(snapshot); exit 1; }
echo "installed settings land in the user's folder (as a user and as root)"

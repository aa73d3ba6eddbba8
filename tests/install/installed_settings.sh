#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts an installed korvane (PREFIX/bin/korvane) as an unprivileged user and as root, and
# checks that its settings land in that user's config folder as a copy of the starter,
# while the installation is left byte for byte as it was.
# Usage: installed_settings.sh PREFIX   (run as root: it switches to the user "nobody")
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

if [ "$(id -u)" -ne 0 ]; then
  echo "installed_settings.sh runs as root, to start the program as root and as nobody"
  exit 1
fi

snapshot() { (cd "$prefix" && find . -printf '%p %m %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
before=$(snapshot)

# start NAME AS-USER EXPECTED-SETTINGS ENV...: the program under Qt's offscreen platform,
# until its settings file exists and it has run a moment longer; then it is stopped.
start() {
  local name=$1 as=$2 expected=$3
  shift 3
  local runner=()
  [ "$as" = nobody ] && runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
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
  cmp -s "$expected" "$starter" || { echo "$name: $expected is not a copy of the starter"; exit 1; }
  [ "$(stat -c %U "$expected")" = "$as" ] || { echo "$name: $expected does not belong to $as"; exit 1; }
}

mkdir -p "$scratch/user" "$scratch/root" "$scratch/xdg"
chown nobody: "$scratch/user"
start user nobody "$scratch/user/.config/korvane/korvane.ini" HOME="$scratch/user"
start root root "$scratch/root/.config/korvane/korvane.ini" HOME="$scratch/root"
start xdg root "$scratch/xdg/korvane/korvane.ini" HOME="$scratch/root" XDG_CONFIG_HOME="$scratch/xdg"

# A second start keeps the user's own copy.
printf '[Settings]\nPeriod=20\n' >"$scratch/root/.config/korvane/korvane.ini"
cp "$starter" "$scratch/starter-copy"
starter=$scratch/starter-copy  # what the copy is compared with: the user's own file now
cp "$scratch/root/.config/korvane/korvane.ini" "$starter"
start again root "$scratch/root/.config/korvane/korvane.ini" HOME="$scratch/root"

[ "$before" = "$(snapshot)" ] || { echo "the installation changed"; diff <(echo "$before") <(snapshot); exit 1; }
echo "installed settings land in the user's folder (as a user and as root)"

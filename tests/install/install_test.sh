#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix: everything lands where the desktop expects it,
# the desktop entry, the AppStream data and the manual pages pass their checkers, and the
# installed program keeps its settings in the user's folder, never in the installation.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
chmod 755 "$prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null
# shellcheck source=tests/install/installed_files.sh
source "$here/installed_files.sh"
check_installed_files "$prefix"

"$here/installed_settings.sh" "$prefix"
echo "install test passed"

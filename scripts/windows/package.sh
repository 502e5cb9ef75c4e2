#!/usr/bin/env bash
# `make windows-package`: the installer of what students get, from a release
# build without the development logs and without the tests, in BUILD_DIR
# (default build-windows-release): BUILD_DIR/merdiva-academy-<version>-setup.exe
# (NSIS; packaging/windows/merdiva.nsi.in says what it installs).
#   scripts/windows/package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "${1:-$root/build-windows-release}" && cd "${1:-$root/build-windows-release}" && pwd)
command -v makensis >/dev/null || { echo "windows-package: makensis is missing (make deps)" >&2; exit 2; }
DEVELOPMENT_LOGS=OFF BUILD_TESTS=OFF BUILD_TYPE=Release bash "$root/scripts/windows/build.sh" "$build"
version=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' "$build/merdiva.nsi")
setup=$build/merdiva-academy-$version-setup.exe
makensis -V2 -DDIST="$build/dist" -DOUTFILE="$setup" "$build/merdiva.nsi"
echo "windows-package: $setup"

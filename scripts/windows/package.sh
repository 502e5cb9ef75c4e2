#!/usr/bin/env bash
# `make windows-package`: what students get, from a release build without the
# development logs and without the tests, in BUILD_DIR (default
# build-windows-release): the installer BUILD_DIR/merdiva-academy-setup-<version>.exe
# (NSIS; packaging/windows/merdiva.nsi.in says what it installs) and the program
# folder as a zip beside it, BUILD_DIR/merdiva-academy-<version>-windows.zip.
#   scripts/windows/package.sh [--if-available] [BUILD_DIR]
# Both are made again only when the program folder or the installer's recipe
# changed. --if-available (`make test`, for installer_under_wine): without the
# toolchain or NSIS, say so and make nothing (that test is then skipped).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if_available=false
if [[ ${1:-} == --if-available ]]; then
  if_available=true
  shift
fi
build=$(mkdir -p "${1:-$root/build-windows-release}" && cd "${1:-$root/build-windows-release}" && pwd)
if ! command -v makensis >/dev/null; then
  echo "windows-package: makensis is missing (make deps)" >&2
  $if_available && { echo "windows-package: no installer; installer_under_wine is skipped" >&2; exit 0; }
  exit 2
fi
status=0
DEVELOPMENT_LOGS=OFF BUILD_TESTS=OFF BUILD_TYPE=Release bash "$root/scripts/windows/build.sh" "$build" || status=$?
# 2: no toolchain (build.sh said where it looked).
if ((status == 2)) && $if_available; then
  echo "windows-package: no installer; installer_under_wine is skipped" >&2
  exit 0
fi
((status == 0)) || exit "$status"

version=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' "$build/merdiva.nsi")
setup=$build/merdiva-academy-setup-$version.exe
zip=$build/merdiva-academy-$version-windows.zip
# Every file of the folder by its content, and the recipe: the build lays the
# folder out afresh each time, so its files' times say nothing.
stamp=$( (cd "$build/dist" && find . -type f -print0 | sort -z | xargs -0 sha1sum) | sha1sum)
stamp+=" $(sha1sum <"$build/merdiva.nsi") $(makensis -VERSION)"
if [[ -f $setup && -f $zip && -f $build/package.stamp && $(cat "$build/package.stamp") == "$stamp" ]]; then
  echo "windows-package: $setup and $zip are up to date"
  exit 0
fi
rm -f "$build/package.stamp" "$build"/merdiva-academy-setup-*.exe "$build"/merdiva-academy-*-windows.zip

makensis -V2 -DDIST="$build/dist" -DOUTFILE="$setup.part" "$build/merdiva.nsi"
mv "$setup.part" "$setup"
# The folder's files at the top of the zip, as they lie in the folder.
python3 - "$build/dist" "$zip.part" <<'PY'
import os, sys, zipfile
dist, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
    for folder, folders, files in os.walk(dist):
        folders.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            archive.write(path, os.path.relpath(path, dist))
PY
mv "$zip.part" "$zip"
echo "$stamp" >"$build/package.stamp"
echo "windows-package: $setup"
echo "windows-package: $zip"

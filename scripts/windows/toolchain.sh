#!/usr/bin/env bash
# Unpacks the prebuilt Windows toolchain (Qt 6.4 for MinGW-w64, QCoro, SQLite,
# zlib, nlohmann_json and the video engine's DLLs) into DEST and prints DEST.
#   scripts/windows/toolchain.sh DEST
# The archives are read from MERDIVA_WINDOWS_TOOLCHAIN (default ../shared/windows
# beside the project); scripts/windows/build-toolchain.sh makes them anew. DEST is
# unpacked again only when the archives changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dest=${1:?usage: toolchain.sh DEST}
source=${MERDIVA_WINDOWS_TOOLCHAIN:-$root/../shared/windows}
parts=(qt deps mpv)

for part in "${parts[@]}"; do
  if [[ ! -f $source/$part-mingw64.tar.zst ]]; then
    echo "toolchain: no Windows toolchain in $source ($part-mingw64.tar.zst is missing);" \
      "set MERDIVA_WINDOWS_TOOLCHAIN to its folder, or make one with scripts/windows/build-toolchain.sh" >&2
    exit 2
  fi
done
source=$(cd "$source" && pwd)

# What was unpacked: each archive's name, size and time.
stamp=$(for part in "${parts[@]}"; do stat -c '%n %s %Y' "$source/$part-mingw64.tar.zst"; done)
if [[ -f $dest/.unpacked ]] && [[ $(cat "$dest/.unpacked") == "$stamp" ]]; then
  echo "$dest"
  exit 0
fi
rm -rf "$dest"
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
for part in "${parts[@]}"; do
  zstd -q -dc "$source/$part-mingw64.tar.zst" | tar -x -C "$dest"
done
# The CMake and pkg-config files name their prefix as @WINTC@.
grep -rlI '@WINTC@' "$dest" | while read -r file; do sed -i "s#@WINTC@#$dest#g" "$file"; done
chmod -R u+w "$dest"
echo "$stamp" >"$dest/.unpacked"
echo "$dest"

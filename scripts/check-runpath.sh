#!/usr/bin/env bash
# Fails, naming the file, when a program or library carries a library search
# path (RUNPATH or RPATH) that the dynamic loader reads relative to the folder
# the program is started from: an empty entry (CMake pads a build-tree path
# with them) or one that starts neither with "/" nor with $ORIGIN. A library
# planted in that folder would be loaded into the program.
#   scripts/check-runpath.sh [--installed BUILD_DIR RUNPATH] FILE_OR_FOLDER...
# A folder stands for the ELF files in it (CMake's own folders left out). With --installed, the
# build is also installed into a temporary prefix, where every ELF file must
# carry exactly RUNPATH (the search path of the package).
set -euo pipefail

build_dir=
expected=
if [[ ${1:-} == --installed ]]; then
  build_dir=$2
  expected=$3
  shift 3
fi
(($# > 0)) || { echo "usage: $0 [--installed BUILD_DIR RUNPATH] FILE_OR_FOLDER..." >&2; exit 2; }

is_elf() {
  local magic=
  [[ -f $1 ]] && LC_ALL=C IFS= read -r -d '' -n 4 magic <"$1" 2>/dev/null
  [[ $magic == $'\x7fELF' ]]
}

# The RPATH and RUNPATH values of $1, one a line.
search_paths() {
  readelf -d "$1" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\1 \2/p'
}

status=0
checked=0
declare -A seen=()
check_file() {
  local file=$1 kind value entry entries
  [[ -z ${seen[$(realpath "$file")]:-} ]] || return 0
  seen[$(realpath "$file")]=1
  checked=$((checked + 1))
  while read -r kind value; do
    if [[ -z $value || $value == :* || $value == *: || $value == *::* ]]; then
      echo "check-runpath: $file: $kind [$value] has an empty entry (the current folder)" >&2
      status=1
    fi
    IFS=: read -ra entries <<<"$value"
    for entry in "${entries[@]}"; do
      if [[ -n $entry && $entry != /* && $entry != '$ORIGIN' && $entry != '$ORIGIN/'* \
        && $entry != '${ORIGIN}' && $entry != '${ORIGIN}/'* ]]; then
        echo "check-runpath: $file: $kind [$value] has \"$entry\", relative to the current folder" >&2
        status=1
      fi
    done
  done < <(search_paths "$file")
}

for target in "$@"; do
  if [[ -d $target ]]; then
    while IFS= read -r -d '' file; do
      is_elf "$file" && check_file "$file"
    done < <(find "$target" \( -name CMakeFiles -o -name _CPack_Packages \) -prune -o -type f -print0)
  elif is_elf "$target"; then
    check_file "$target"
  else
    echo "check-runpath: $target is not an ELF file" >&2
    status=1
  fi
done
if ((checked == 0)); then
  echo "check-runpath: no ELF file found in $*" >&2
  exit 1
fi

if [[ -n $build_dir ]]; then
  prefix=$(mktemp -d)
  trap 'rm -rf "$prefix"' EXIT
  cmake --install "$build_dir" --prefix "$prefix" >/dev/null
  installed=0
  while IFS= read -r -d '' file; do
    is_elf "$file" || continue
    installed=$((installed + 1))
    value=$(search_paths "$file" | cut -d' ' -f2-)
    if [[ $value != "$expected" ]]; then
      echo "check-runpath: installed ${file#"$prefix"/}: [$value], not [$expected]" >&2
      status=1
    fi
  done < <(find "$prefix" -type f -print0)
  if ((installed == 0)); then
    echo "check-runpath: the install of $build_dir holds no ELF file" >&2
    status=1
  fi
fi

if ((status == 0)); then
  echo "check-runpath: $checked files search no folder relative to where they start${build_dir:+; the installed ones search [$expected]}"
fi
exit $status

#!/usr/bin/env bash
# Runs the checks of .clang-tidy over the sources of app/, host/ and demo/ that
# the build compiles (so not the Windows-only ones on Linux) and fails, listing
# each finding once, when there is any. Needs a built tree (the moc output must
# exist). Slow on few cores, hence not part of `make test`.
# Usage: scripts/check-tidy.sh [build-dir] [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-2}
command -v clang-tidy >/dev/null || { echo "check-tidy: clang-tidy is not installed (make deps)" >&2; exit 1; }
[[ -f $build/compile_commands.json ]] || { echo "check-tidy: no $build/compile_commands.json, build first" >&2; exit 1; }

mapfile -t files < <(git ls-files 'app/*.cpp' 'host/*.cpp' 'demo/*.cpp' |
  while read -r f; do grep -qF "\"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"; done)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export build logs
export shim=$PWD/scripts/tidy/source_location_shim.h
echo "check-tidy: ${#files[@]} files, $jobs at a time"
# One log per file, so parallel runs cannot mix their lines.
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} sh -c \
  'clang-tidy -p "$build" --quiet --extra-arg=-include"$shim" "$1" >"$logs/$(echo "$1" | tr / _).log" 2>&1 || true' _ {}

findings=$(cat "$logs"/*.log | grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' | sort -u || true)
if [[ -n $findings ]]; then
  echo "$findings"
  echo "check-tidy: $(wc -l <<<"$findings") findings:" >&2
  grep -oE '\[[a-z0-9.,-]+\]$' <<<"$findings" | sort | uniq -c | sort -rn >&2
  exit 1
fi
echo "check-tidy: no findings"

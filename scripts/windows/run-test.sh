#!/usr/bin/env bash
# Runs one test program of the Windows build under Wine, in a prefix of its own:
#   scripts/windows/run-test.sh WINDOWS_BUILD_DIR TEST_NAME [ARGUMENTS...]
# Skipped (a SKIP line, exit code 0) when there is no Windows build.
set -uo pipefail
windows_dir=$(realpath -m "$1")
name=$2
shift 2
# shellcheck source=wine.sh
source "$(dirname "$0")/wine.sh"
wine_skip_unless_built
program=$windows_dir/tests/$name.exe
if [[ ! -f $program ]]; then
  echo "run-test: $program is missing: the Windows build is older than its tests (make windows)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'wine_end; rm -rf "$work"' EXIT
wine_prepare
wine_run "$program" "$@"

#!/usr/bin/env bash
# Runs qmllint over the QML module through the build's generated target and
# fails on any warning it prints that scripts/qml-lint-known.txt does not
# list. A listed warning is named by file, message and the source line it
# points at (not the line number, which moves with every edit); the README
# says why each kind stays.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: check-qml-lint.sh BUILD_DIR}
output=$(cmake --build "$build" --target app_core_qmllint 2>&1)
status=$?
# "file: message | source" for every warning, the source being the line
# qmllint prints under it.
found=$(awk -v app="$root/app/" '
  pending != "" { line = $0; gsub(/^[ \t]+|[ \t]+$/, "", line); print pending " | " line; pending = ""; next }
  /^(Warning|Error): / {
    text = $0; sub(/^(Warning|Error): /, "", text); sub(app, "", text)
    if (match(text, /:[0-9]+:[0-9]+: /)) { pending = substr(text, 1, RSTART - 1) ": " substr(text, RSTART + RLENGTH) }
    else print text " | "
  }' <<<"$output" | sort)
known=$(grep -v '^#' "$root/scripts/qml-lint-known.txt" | grep . | sort)
new=$(comm -23 <(sort -u <<<"$found") <(sort -u <<<"$known") | grep .)
if [[ -n $new ]]; then
  echo "$output" >&2
  echo "check-qml-lint: warnings not in scripts/qml-lint-known.txt:" >&2
  echo "$new" >&2
  exit 1
fi
if ((status != 0)) && [[ -z $found ]]; then
  echo "$output" >&2
  echo "check-qml-lint: qmllint failed without a warning" >&2
  exit 1
fi
echo "check-qml-lint: no warning beyond the $(grep -c . <<<"$known") listed ones"

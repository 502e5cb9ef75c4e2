#!/usr/bin/env bash
# Runs qmllint over the QML module through the build's generated target and
# fails on any warning it prints: qmllint 6.4 still exits 0 on some of them,
# so its output decides, not only its exit status.
set -uo pipefail
build=${1:?usage: check-qml-lint.sh BUILD_DIR}
output=$(cmake --build "$build" --target app_core_qmllint 2>&1)
status=$?
warnings=$(grep -E '^(Warning|Error): ' <<<"$output")
if ((status != 0)) || [[ -n $warnings ]]; then
  echo "$output" >&2
  echo "check-qml-lint: qmllint reports $(grep -c . <<<"$warnings") warning(s)" >&2
  exit 1
fi
echo "check-qml-lint: the QML module lints clean"

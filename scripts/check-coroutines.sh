#!/usr/bin/env bash
# Fails, naming file and line, where a coroutine awaits inside a condition (of
# if, while, switch, or an operand of &&, || or ?:). GCC 12 miscompiles that:
# the awaiting coroutine's frame leaks when the awaited task finishes at once,
# and the program crashes when it suspends. Await in a statement of its own,
# into a local, and test the local.
set -euo pipefail
cd "$(dirname "$0")/.."
found=$(grep -rnE --include='*.cpp' --include='*.h' \
  -e '\b(if|while|switch)[[:space:]]*\(.*\bco_await\b' \
  -e '(&&|\|\||\?)[[:space:]]*!?[[:space:]]*\(?[[:space:]]*co_await\b' \
  app demo host tests fuzz bench tools || true)
if [[ -n $found ]]; then
  sed 's/^/check-coroutines: await inside a condition: /' <<<"$found" >&2
  exit 1
fi
echo "check-coroutines: no await inside a condition"

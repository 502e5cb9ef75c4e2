#!/usr/bin/env bash
# push.sh STUDENT_ID TITLE BODY [BUILD_DIR]: sends a push message through the
# demo platform that `make run` started (its relay and API key are read from
# BUILD_DIR/data/config.json) to every installation the student registered.
set -euo pipefail
if (($# < 3)); then
  echo "usage: scripts/push.sh STUDENT_ID TITLE BODY [BUILD_DIR]   (e.g. 1001 'Live class' 'Starts at 5')" >&2
  exit 2
fi
config=${4:-build}/data/config.json
[[ -r $config ]] || { echo "push: $config not found; start the demo with make run first" >&2; exit 1; }
member() { sed -n "s/^ *\"$1\": \"\\(.*\\)\",\\{0,1\\}$/\\1/p" "$config"; }
relay=$(member pushRelayUrl)
key=$(member apiKey)
[[ -n $relay && -n $key ]] || { echo "push: $config has no pushRelayUrl or apiKey" >&2; exit 1; }
[[ $1 =~ ^[0-9]+$ ]] || { echo "push: STUDENT_ID must be a number" >&2; exit 2; }
json_text() { local text=${1//\\/\\\\}; text=${text//\"/\\\"}; printf '"%s"' "$text"; }
curl -fsS -X POST "$relay/send" -H 'Content-Type: application/json' -H "x-api-key: $key" \
  -d "{\"to\":{\"student_id\":$1},\"notification\":{\"title\":$(json_text "$2"),\"body\":$(json_text "$3")}}"
echo

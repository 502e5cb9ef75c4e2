#!/usr/bin/env bash
# Starts the demo platform on free ports, writes the client's development
# config pointing at it, runs the client, and stops the platform when the
# client exits. The platform's console (requests, one-time codes) shares this
# terminal and is also appended to BUILD_DIR/demo_platform.log.
set -euo pipefail
build_dir=${1:-build}
server="$build_dir/merdiva_demo_platform"
client="$build_dir/merdiva_edu_app"
log="$build_dir/demo_platform.log"

# The platform prints serviceOrigin=..., webOrigin=..., apiKey=..., pushRelayUrl=... on its
# standard output once it listens, and nothing before them.
exec {platform_out}< <(exec "$server" --log "$log")
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT

declare -A printed=()
for _ in 1 2 3 4; do
  if ! IFS= read -r -t 60 -u "$platform_out" line; then
    echo "run: the demo platform did not start; see the lines above and $log" >&2
    exit 1
  fi
  printed[${line%%=*}]=${line#*=}
done
for key in serviceOrigin webOrigin apiKey pushRelayUrl; do
  if [[ -z ${printed[$key]:-} ]]; then
    echo "run: the demo platform did not print $key" >&2
    exit 1
  fi
done

json_text() { # a JSON string literal
  local text=${1//\\/\\\\}
  printf '"%s"' "${text//\"/\\\"}"
}

config="$build_dir/data/config.json"
mkdir -p "$build_dir/data"
cat > "$config" <<JSON
{
  "serviceOrigin": $(json_text "${printed[serviceOrigin]}"),
  "apiKey": $(json_text "${printed[apiKey]}"),
  "webOrigin": $(json_text "${printed[webOrigin]}"),
  "pushRelayUrl": $(json_text "${printed[pushRelayUrl]}")
}
JSON
echo "run: demo platform at ${printed[serviceOrigin]} (web site ${printed[webOrigin]}); config written to $config" >&2
echo "run: send a push message to the signed-in demo student with scripts/push.sh STUDENT_ID TITLE BODY" >&2

status=0
"$client" || status=$?
exit "$status"

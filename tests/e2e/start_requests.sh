#!/usr/bin/env bash
# One signed-in start of the real program in a virtual X display with OpenGL,
# where Qt Quick draws on its threaded render loop as on a desktop: the demo
# platform's request log must show each start-up request exactly once, and the
# device's push registration twice (start-up and the resumed session); asked to
# stop as the desktop session does, the program ends in order, with exit code 0.
set -euo pipefail
build_dir=$(realpath "$1")
command -v Xvfb >/dev/null || { echo "start_requests: Xvfb is not installed (make deps)" >&2; exit 1; }
# shellcheck source=../../scripts/xsession.sh
source "$(dirname "$0")/../../scripts/xsession.sh"
unset QT_QPA_PLATFORM QT_QUICK_BACKEND

start_platform
open_client en 501234567
# The home's last start-up request and the second push registration, then time
# for any repeat to arrive.
for _ in $(seq 300); do
  grep -q 'GET /api/development/panel/notifications' "$work/platform.log" \
    && (($(grep -c 'PUT /api/development/panel/users/fcm' "$work/platform.log") >= 2)) && break
  sleep 0.1
done
sleep 3
close_client
if [[ $client_status != 0 ]]; then
  echo "start_requests: the program ended with exit code $client_status when asked to stop (SIGTERM), not 0" >&2
  tail -20 "$work/client.log" >&2
  exit 1
fi

api=$(grep '^\[api\] ' "$work/platform.log" | sed 's/^\[api\] \([A-Z]*\) \/api\/development\/\([^ ]*\) .*/\1 \2/')
status=0
expect_times() {
  local times=$1 what=$2 pattern=$3 count
  count=$(grep -cE "$pattern" <<<"$api" || true)
  if [[ $count != "$times" ]]; then
    echo "start_requests: $what sent $count times, expected $times" >&2
    status=1
  fi
}
expect_once() { expect_times 1 "$@"; }
expect_once "min-app-version" '^GET min-app-version$'
expect_once "is-in-review" '^GET is-in-review$'
expect_once "the free catalogue" '^GET courses\?(.*&)?free=1(&|$)'
expect_once "the paid catalogue" '^GET courses\?offset=0&limit=10$'
expect_once "the profile" '^GET panel/profile-setting$'
expect_times 2 "the push registration" '^PUT panel/users/fcm$'
if ((status != 0)); then
  echo "start_requests: requests of the start:" >&2
  echo "$api" >&2
  exit 1
fi
echo "start_requests: each start-up request sent once:"; echo "$api"

#!/usr/bin/env bash
# The Windows program under Wine against the demo platform: the start screen
# shows, a sign-in typed on the keyboard reaches the home (the development
# logs in UTF-8 on standard error, Arabic included), the session token is
# kept in the settings store protected (DPAPI), closing the window ends the
# program with exit code 0, and the next start resumes the session, sending
# each start-up request once.
#   session_under_wine.sh BUILD_DIR WINDOWS_BUILD_DIR
# Screenshots in BUILD_DIR/under-wine/session/.
set -euo pipefail
# shellcheck source=../../scripts/windows/wine-session.sh
source "$(dirname "$0")/../../scripts/windows/wine-session.sh" session "$1" "$2"

wine_session_prepare
start_platform

# The start screen, then sign-in.
open_wine_client en || fail "no window"
wait_for "the start screen asked whether the platform is in review" 60 api_sent '^GET is-in-review$' \
  || fail "no start-up requests"
sleep 2
shot start 0
"$check" shows "$out/start.png" || fail "the start screen is black or blank ($out/start.png)"

sign_in 501234567 demo1234
wait_for "the sign-in was sent" 30 api_sent '^POST login$' || fail "no sign-in"
wait_for "the home asked for the purchases" 30 api_sent '^GET panel/webinars/purchases$' || fail "no home"
wait_for "the home asked for the notifications" 30 api_sent '^GET panel/notifications$' || fail "no home"
sleep 2
shot home 0
"$check" shows "$out/home.png" || fail "the home is black or blank ($out/home.png)"
"$check" differ "$out/start.png" "$out/home.png" || fail "the home looks like the start screen"

# The development logs print the profile's reply: the student's Arabic name
# reaches standard error as UTF-8, not as the question marks of a code page.
grep -aqF 'عمر المنصوري' "$work/client.log" || fail "standard error does not hold the student's name in UTF-8: $(grep -a -o -m1 '"full_name":"[^"]*"' "$work/client.log" | head -1)"

# The token: DPAPI's form ("d1:" and base64), without the 64 hex digits of
# the platform's token anywhere in it, plain or base64-decoded.
store=$wine_documents/merdiva_box.sqlite
[[ -f $store ]] || fail "no settings store at $store"
stored=$(sqlite3 "$store" "SELECT value FROM box WHERE key = 'x-auth-token'")
[[ $stored =~ ^d1:[A-Za-z0-9+/]+=*$ ]] || fail "the stored token is not in the protected form: ${stored:0:16}…"
decoded=$(base64 -d <<<"${stored#d1:}" | tr -c '0-9a-f' '\n')
if grep -qE '[0-9a-f]{64}' <<<"$stored$decoded"; then
  fail "the stored token holds the token in the clear"
fi

close_wine_window
[[ -n $client_status ]] || fail "the program did not end within 20 s of its window being closed"
[[ $client_status == 0 ]] || fail "closing the window ended the program with exit code $client_status, not 0"

# The next start resumes the session from the stored token.
next_start_log
open_wine_client en || fail "no window at the second start"
wait_for "the resumed session asked for the profile" 60 api_sent '^GET panel/profile-setting$' \
  || fail "the session was not resumed"
wait_for "the resumed home asked for the notifications" 30 api_sent '^GET panel/notifications$' \
  || fail "no home after the resumed session"
# The second push registration, then time for any repeat to arrive.
wait_for "the device registered twice" 30 eval '(($(api_count "^PUT panel/users/fcm$") >= 2))' || true
sleep 3
shot resumed 0
"$check" differ "$out/start.png" "$out/resumed.png" || fail "the resumed start shows the sign-in screen"
((log_from > 1)) && [[ $(api_count '^POST login$') == 0 ]] || fail "the second start signed in again"

status=0
expect_times() {
  local times=$1 what=$2 pattern=$3 count
  count=$(api_count "$pattern")
  if [[ $count != "$times" ]]; then
    echo "FAIL: $what sent $count times at the resumed start, expected $times" >&2
    status=1
  fi
}
expect_times 1 "min-app-version" '^GET min-app-version$'
expect_times 1 "is-in-review" '^GET is-in-review$'
expect_times 1 "the free catalogue" '^GET courses\?(.*&)?free=1(&|$)'
expect_times 1 "the paid catalogue" '^GET courses\?offset=0&limit=10$'
expect_times 1 "the profile" '^GET panel/profile-setting$'
expect_times 1 "the purchases" '^GET panel/webinars/purchases$'
# The notifications controller made at start-up asks once, the home once.
expect_times 2 "the notifications" '^GET panel/notifications$'
expect_times 2 "the push registration" '^PUT panel/users/fcm$'
((status == 0)) || { tail -n +"$log_from" "$work/platform.log" | grep '^\[api\]' >&2; exit 1; }

close_wine_window
[[ -n $client_status ]] || fail "the resumed program did not end within 20 s of its window being closed"
[[ $client_status == 0 ]] || fail "closing the window ended the resumed program with exit code $client_status, not 0"
echo "session_under_wine: start, keyboard sign-in, protected token, resumed session with each request once," \
  "exit code 0 twice; shots in $out"

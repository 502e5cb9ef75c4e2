#!/usr/bin/env bash
# The Windows program under Wine against the demo platform, on the keyboard: a
# student signs in, opens "my courses" and the first course, whose first
# lesson starts by itself; the video engine (libmpv-2.dll) decodes its
# frames, the student's watermark is drawn over them and jumps to another
# place; closing the window ends the program with exit code 0.
#   lesson_under_wine.sh BUILD_DIR WINDOWS_BUILD_DIR
# Screenshots in BUILD_DIR/under-wine/lesson/.
set -euo pipefail
# shellcheck source=../../scripts/windows/wine-session.sh
source "$(dirname "$0")/../../scripts/windows/wine-session.sh" lesson "$1" "$2"
client_logged() { grep -aq "$1" "$work/client.log"; }

wine_session_prepare
start_platform
open_wine_client en || fail "no window"
sign_in 501234567 demo1234
wait_for "the home asked for the purchases" 30 api_sent '^GET panel/webinars/purchases$' || fail "no home"
sleep 2
# The banner's button, "my courses"; then past the back button and the search
# to the first course's card.
xdotool key --window "$window" Tab
xdotool key --window "$window" Return
sleep 2
xdotool key --window "$window" Tab
xdotool key --window "$window" Tab
xdotool key --window "$window" Tab
xdotool key --window "$window" Return
wait_for "the course's content was asked for" 30 api_sent '^GET courses/[0-9]+/content$' || fail "no course opened"
wait_for "the first lesson's first frame was drawn" 60 client_logged 'First frame [0-9]* ms after the lesson URL was set' \
  || fail "no frame of the lesson"
grep -a 'First frame' "$work/client.log"

# The lesson is paused on its picture (played to its end it would offer the
# next lesson, whose countdown changes the screen): a click on the picture
# gives the player the keyboard, K pauses. Then the only change on screen is
# the watermark's jump, every 10 s.
xdotool mousemove --window "$window" 800 350 click 1
sleep 0.3
xdotool key --window "$window" k
still() {
  shot still-a 0 >/dev/null
  sleep 0.5
  shot still-b 0 >/dev/null
  "$check" same "$out/still-a.png" "$out/still-b.png"
}
wait_for "the lesson ended on a still frame" 60 still || fail "the picture never stood still"
cp "$out/still-b.png" "$out/lesson-before.png"
rm -f "$out"/still-?.png
"$check" frame "$out/lesson-before.png" || fail "no decoded frame in the player ($out/lesson-before.png)"
jumped() {
  shot lesson-after 0 >/dev/null
  ! "$check" same "$out/lesson-before.png" "$out/lesson-after.png"
}
wait_for "the watermark moved" 15 jumped || fail "nothing moved over the lesson in 15 s"
sleep 0.5
shot lesson-after 0
"$check" moved "$out/lesson-before.png" "$out/lesson-after.png" \
  || fail "no watermark jump over the still frame ($out/lesson-before.png, $out/lesson-after.png)"

close_wine_window
[[ -n $client_status ]] || fail "the program did not end within 20 s of its window being closed"
[[ $client_status == 0 ]] || fail "closing the window ended the program with exit code $client_status, not 0"
echo "lesson_under_wine: keyboard to the first lesson, decoded frames, the watermark jumped, exit code 0; shots in $out"

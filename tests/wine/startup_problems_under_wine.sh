#!/usr/bin/env bash
# The Windows program under Wine when it cannot start: without a display its
# window cannot be made, which it says in one line and ends with exit code 1;
# without its video engine (no libmpv-2.dll beside it) a window in place of the
# main one says so and what to do, and closing it ends the program with exit
# code 1.
#   startup_problems_under_wine.sh BUILD_DIR WINDOWS_BUILD_DIR
# Screenshots in BUILD_DIR/under-wine/startup-problems/.
set -euo pipefail
# shellcheck source=../../scripts/windows/wine-session.sh
source "$(dirname "$0")/../../scripts/windows/wine-session.sh" startup-problems "$1" "$2"

wine_session_prepare
start_platform

# No display: Wine can make no window at all.
status=0
(cd "$program_dir" && DISPLAY= HOME=$wine_home timeout 120 "$wine64" merdiva_edu_app.exe >"$work/no-display.log" 2>&1) \
  || status=$?
wineserver -k 2>/dev/null || true
wineserver -w || true
((status == 1)) || fail "without a display the program ended with exit code $status, not 1: $(tail -3 "$work/no-display.log")"
grep -qx 'Failed to create view controller\.' <(tr -d '\r' <"$work/no-display.log") \
  || fail "without a display the program did not say \"Failed to create view controller.\": $(tail -3 "$work/no-display.log")"

# No video engine: the program's folder without libmpv-2.dll.
cp -al "$program_dir" "$work/program"
rm "$work/program/libmpv-2.dll"
program_dir=$work/program
open_wine_client en || fail "no window"
problem_window() { xdotool search --onlyvisible --name '^Video engine missing$' 2>/dev/null | head -1; }
problem_shown() { [[ -n $(problem_window) ]]; }
wait_for "the window saying that the video engine is missing showed" 60 problem_shown \
  || fail "no window said that the video engine is missing"
sleep 1
dialog=$(problem_window)
[[ -z $(xdotool search --onlyvisible --name '^Merdiva Academy$' 2>/dev/null) ]] \
  || fail "the main window is still shown over or beside the problem's window"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/video-engine-missing.png"
"$check" shows "$out/video-engine-missing.png" || fail "the problem's window is blank ($out/video-engine-missing.png)"
line=$(grep -a 'the video engine library (libmpv) cannot be loaded' "$work/client.log" | tr -d '\r' | head -1)
[[ -n $line ]] || fail "standard error does not say why the video engine is missing"
echo "$line"
[[ $line != *..* ]] || fail "the reason has a doubled full stop: $line"
[[ $line == *"libmpv-2.dll belongs beside the program: install Merdiva Academy again." ]] \
  || fail "the advice is not Windows': $line"

# The window's button takes the keyboard: Return closes it.
xdotool key --window "$dialog" Return
for _ in $(seq 200); do kill -0 "$wine_client_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$wine_client_pid" 2>/dev/null && fail "the program did not end within 20 s of its problem window being closed"
status=0
wait "$wine_client_pid" || status=$?
wine_client_pid=""
((status == 1)) || fail "closing the problem's window ended the program with exit code $status, not 1"
echo "startup_problems_under_wine: no display and no video engine each told, exit code 1; shot in $out"

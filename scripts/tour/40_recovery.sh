# Password recovery: the sheet's number view (empty, and refused empty), the
# code view with its countdown and a typed code, the reset screen with a
# confirmation that does not match, and the success after the reset.
start_platform
open_client ar
sleep 3
click 990 521
shot recovery-number-ar 1.5
xdotool key --window "$window" Return
shot recovery-number-empty-ar 1
xdotool type --window "$window" "501234567"
xdotool key --window "$window" Return
shot recovery-code-ar 3
code=$(grep -o 'One-time code for +971 501234567: [0-9]*' "$work/platform.log" | tail -1 | grep -o '[0-9]*$' || true)
xdotool type --window "$window" "$code"
shot recovery-code-typed-ar 0.5
xdotool key --window "$window" Return
shot reset-ar 2
xdotool type --window "$window" "fresh-pass-9"
xdotool key --window "$window" Tab
xdotool type --window "$window" "fresh-pass-8"
click 640 675 # "resetPassword"
shot reset-mismatch-ar 1
click 640 334 # back into the confirmation
xdotool key --window "$window" End BackSpace
xdotool type --window "$window" "9"
xdotool key --window "$window" Return
shot reset-success-ar 1.5

open_client en
sleep 3
click 260 521
sleep 1
xdotool type --window "$window" "507654321"
xdotool key --window "$window" Return
shot recovery-code-en 3

# The country picker, opened from the flag of the recovery sheet: the whole
# catalogue, a search with a pick, a search without matches, and the sheet
# with the picked country's flag.
start_platform
open_client ar
sleep 3
click 990 521 # "forgotPassword"
sleep 1
click 360 506 # the flag at the end of the number field
shot picker-ar 1.5

open_client en
sleep 3
click 260 521
sleep 1
click 920 506
sleep 1.5
xdotool type --window "$window" " KOR "
sleep 0.5
click 400 333 # South Korea, the second row
shot picker-search-pick-en 1
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" "971"
shot picker-no-match-en 1
click 640 685 # confirm: the pick survived the search
shot recovery-number-picked-en 1.5

# The sign-in form's own flag opens the picker (Tab reaches it, Return opens
# it); a Saudi student picks Saudi Arabia and the form shows its flag and
# dialling code.
for locale in ar en; do
  open_client "$locale"
  sleep 3
  xdotool key --window "$window" Tab Return
  sleep 1.5
  xdotool type --window "$window" "saudi"
  sleep 0.8
  click 640 240 # Saudi Arabia, the only row
  sleep 0.5
  click 640 685 # confirm
  shot "sign-in-picked-country-$locale" 1.5
done

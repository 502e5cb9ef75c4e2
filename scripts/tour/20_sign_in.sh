# The sign-in screen: empty in both languages, with its validation messages,
# while a sign-in runs (the platform answers slowly), and after a wrong password.
start_platform
for locale in ar en; do
  open_client "$locale"
  shot "sign-in-empty-$locale" 3
done

open_client ar
sleep 3
# A digit typed and erased, then a password one character short.
xdotool type --window "$window" "5"
xdotool key --window "$window" BackSpace
xdotool key --window "$window" Tab Tab # past the country's flag
xdotool type --window "$window" "12345"
shot sign-in-validation-ar 1

open_client en
sleep 3
admin switches '{"delay_ms":6000}'
xdotool type --window "$window" "501234567"
xdotool key --window "$window" Tab Tab # past the country's flag
xdotool type --window "$window" "demo1234"
xdotool key --window "$window" Return
shot sign-in-loading-en 1
admin switches '{"delay_ms":0}'

open_client en
sleep 3
xdotool type --window "$window" "501234567"
xdotool key --window "$window" Tab Tab # past the country's flag
xdotool type --window "$window" "wrong-password"
xdotool key --window "$window" Return
shot sign-in-error-en 1.5

# A sign-in that succeeds ends on the home.
open_client en
sleep 3
xdotool type --window "$window" "0507654321"
xdotool key --window "$window" Tab Tab # past the country's flag
xdotool type --window "$window" "demo1234"
xdotool key --window "$window" Return
shot sign-in-success-en 3

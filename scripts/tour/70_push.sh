# A push message on the desktop: a session bus and a notification server
# (dunst) on the virtual display; the signed-in student's client registers
# its device, the demo relay sends a message to the student, and the server
# shows it at the top right of the screen. The whole screen is photographed.
start_platform
start_notification_server

# push_scene LOCALE TITLE BODY: a signed-in start, then one message.
push_scene() {
  open_client "$1" 501234567
  for _ in $(seq 150); do
    (($(grep -c 'PUT /api/development/panel/users/fcm -> 200' "$work/platform.log") >= 1)) && break
    sleep 0.1
  done
  sleep 1
  push 1001 "$2" "$3"
  sleep 2
  import -window root "$out/push-notification-$1.png"
  echo "tour: $out/push-notification-$1.png"
  dunstctl close-all 2>/dev/null || true
  close_client
  : >"$work/platform.log"
}
push_scene ar "درس مباشر الآن" "يبدأ درس القواعد في الساعة الخامسة مساءً"
push_scene en "Live class now" "The grammar lesson starts at 5 pm"

# A click on the shown notification (the server's default action) brings the
# client forward on its notifications page, from the home page.
open_client en 501234567
for _ in $(seq 150); do
  (($(grep -c 'PUT /api/development/panel/users/fcm -> 200' "$work/platform.log") >= 1)) && break
  sleep 0.1
done
sleep 1
push 1001 "Homework" "Page 12 is due tomorrow"
sleep 2
dunstctl action 0
shot push-click-opens-notifications-en 1.5
dunstctl close-all 2>/dev/null || true
close_client
unset DBUS_SESSION_BUS_ADDRESS

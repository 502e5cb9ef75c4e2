# Studying without a network: a lesson downloaded online, then the client
# started again in the same home with the platform dropping every
# connection: the sign-in screen's offer, the list of the downloaded
# courses, and the course opened from its kept reply with the downloaded
# lesson playing; Arabic and English.
start_platform

# reopen_client LOCALE: the client started again in the home of the last
# one, as the student's next start on the same machine.
reopen_client() {
  local home=$client_home
  close_client
  printf '[General]\nlocale=%s\n' "$1" >"$home/.config/Merdiva/merdiva_edu_app/locale.ini"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share QML_DISABLE_DISTANCEFIELD=1 \
    "$client" >"$work/client.log" 2>&1 &
  client_pid=$!
  pids+=("$client_pid")
  client_home=$home
  window=$(xdotool search --sync --onlyvisible --name "Merdiva Academy" | head -1)
}

for locale in ar en; do
  admin switches '{"offline": false}'
  open_purchased_course "$locale" 501234567 907
  sleep 2.5
  click_in "$locale" 1232 133 # download
  sleep 8
  admin switches '{"offline": true}'
  reopen_client "$locale"
  shot "offline-sign-in-$locale" 14
  click 640 674 # the offer, centred under the card
  shot "offline-list-$locale" 2
  click 640 185 # the first course
  shot "offline-course-$locale" 12
done
admin switches '{"offline": false}'

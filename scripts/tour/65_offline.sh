# A lesson's download: the control over the picture, a slow download in
# progress with its size, speed and time left, paused, and the kept copy
# with its delete button; Arabic and English. The student's copy is deleted
# at the end, so each language starts from none.
start_platform

for locale in ar en; do
  open_purchased_course "$locale" 501234567 907
  # Paused on its picture, so the lesson does not end and hand over to the next.
  sleep 2.5
  if [[ $locale == ar ]]; then click 26 699; else click 346 699; fi
  shot "download-control-$locale" 1
  admin switches '{"media_bytes_per_second": 24000}'
  click_in "$locale" 1232 133 # download
  shot "download-progress-$locale" 7
  click_in "$locale" 1157 133 # pause
  shot "download-paused-$locale" 1
  admin switches '{"media_bytes_per_second": 0}'
  click_in "$locale" 1157 133 # resume
  shot "download-done-$locale" 3
  click_in "$locale" 1228 133 # delete
  sleep 1
done

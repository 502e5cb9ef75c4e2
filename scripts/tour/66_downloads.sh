# The downloads: "Download all" on the course screen with the badge of the
# course's downloads under way, the downloads page mid-download (two at a
# time, the others waiting, grouped by course, under the download quality
# choice) with a failure, its reason in the page's language and "Retry",
# then retried; the account menu's entry and the empty page;
# Arabic and English. Window coordinates are those of the 1280 x 720 window
# (English layout; mirrored for Arabic).
start_platform

for locale in ar en; do
  open_purchased_course "$locale" 501234567 907
  # Paused on its picture, so the lesson does not end and hand over to the next.
  sleep 2.5
  if [[ $locale == ar ]]; then click 26 699; else click 346 699; fi
  admin switches '{"media_bytes_per_second": 24000}'
  # The second lesson's playlist is broken off: that download fails.
  admin switches '{"break_off_media": "/hls/web-css/*"}'
  click_in "$locale" 1007 44 # download all: the course's two lessons
  shot "downloads-course-$locale" 2
  # The physics course's lessons queue behind them.
  click_in "$locale" 102 45 # back
  sleep 1.5
  click_in "$locale" 373 270
  sleep 3
  if [[ $locale == ar ]]; then click 26 699; else click 346 699; fi
  click_in "$locale" 1007 44 # download all
  shot "downloads-badge-$locale" 1
  click_in "$locale" 868 44 # the badge: the downloads page
  shot "downloads-page-$locale" 5
  click_in "$locale" 937 375 # retry
  shot "downloads-retried-$locale" 2
  admin switches '{"media_bytes_per_second": 0}'
done

# Nothing downloaded yet: the account menu's entry opens the empty page.
for locale in ar en; do
  open_client "$locale" 501234567
  sleep 2.5
  click_in "$locale" 1185 30
  shot "downloads-menu-$locale" 1
  click_in "$locale" 1067 154
  shot "downloads-empty-$locale" 2
done

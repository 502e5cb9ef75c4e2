# The course content screen: loading, the empty state, the automatic
# selection two groups deep, read and unread badges, a PDF download in
# progress, its dialog and the failure bar. Window coordinates are those of
# the 1280 x 720 window; the side pane is on the right in Arabic.
start_platform

# عمر المنصوري opens the physics course from "my courses" while replies are
# slow, then sees it loaded: the video two groups deep in the third chapter
# is selected, its chapter and both groups open.
open_client ar 501234567
sleep 2.5
click 990 226
sleep 2
admin switches '{"delay_ms":2500}'
click 907 270
shot course-loading-ar 1
admin switches '{"delay_ms":0}'
shot course-nested-ar 3
# The selected video's badge marked read, next to an unread one.
click 1060 576
shot course-badges-ar 1
open_client en 501234567
sleep 2.5
click 290 226
sleep 2
admin switches '{"delay_ms":2500}'
click 373 270
shot course-loading-en 1
admin switches '{"delay_ms":0}'
shot course-nested-en 3
click 218 576
shot course-badges-en 1

# The physics course's first chapter holds a live session, which is not
# played here: selected, the pane says so. Then the course's content fails
# to load: the screen says so and offers to try again.
for locale in ar en; do
  open_purchased_course "$locale" 501234567 373
  sleep 3
  click_in "$locale" 160 198
  sleep 0.8
  click_in "$locale" 160 349
  shot "course-live-session-$locale" 1.5
  admin switches '{"fail": {"endpoint": "courses/*/content", "status": 503}}'
  click_in "$locale" 103 45 # back
  sleep 1
  click_in "$locale" 373 270
  shot "course-failed-$locale" 2.5
  admin switches '{"clear_failures": true}'
done

# The route opened without a course (a link): nothing to show.
open_client ar 501234567
sleep 2.5
link "merdiva://open#/dektop-course-videos"
shot course-empty-ar 2.5
open_client en 501234567
sleep 2.5
link "merdiva://open#/dektop-course-videos"
shot course-empty-en 2.5

# PDF lessons of the free grammar course: a slow download with its progress,
# the dialog, then a missing file and its failure bar.
for locale in ar en; do
  open_client "$locale" 509876543
  sleep 2.5
  if [[ $locale == ar ]]; then click 998 490; else click 282 490; fi
  sleep 2
  if [[ $locale == ar ]]; then click 373 270; else click 907 270; fi
  sleep 2
  pane_x=$([[ $locale == ar ]] && echo 1120 || echo 160)
  click "$pane_x" 289
  sleep 0.5
  click "$pane_x" 539
  shot "pdf-progress-$locale" 1.4
  shot "pdf-dialog-$locale" 3
  xdotool key --window "$window" Escape
  sleep 0.5
  click "$pane_x" 427
  shot "pdf-failure-$locale" 1
done

# The lesson search above the tree keeps the lessons that hold what is typed,
# with their chapters and groups; back on the home, the lesson just watched
# is offered to continue from; "my courses" filtered by title, each card with
# how much of its course is read once opened.
for locale in ar en; do
  open_purchased_course "$locale" 501234567 373
  sleep 4
  click_in "$locale" 160 127
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool type --delay 120 "نيوتن"
  shot "course-search-$locale" 1.5
  keys Escape
  click_in "$locale" 103 45 # back to "my courses"
  sleep 1.5
  click_in "$locale" 640 112
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool type --delay 120 "ال"
  shot "courses-search-$locale" 1.5
  click_in "$locale" 103 45 # back to the home
  shot "home-continue-$locale" 2
done

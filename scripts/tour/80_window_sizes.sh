# The screens at the window's smallest size (850 x 750), at the client area
# of a 1280 x 720 window under a title bar (1272 x 693), and at 1366 x 768 and
# 1920 x 1080: sign-in, home, the purchased courses, a course with its lesson
# playing. Then the purchased courses after the window was resized while the
# course screen covered them. The window is resized as a desktop would
# (xdotool windowsize); the keyboard opens the screens, so no click depends on
# the size.
start_platform

# resize W H: the window's client area becomes W x H, at the display's
# corner so that the largest fits.
resize() {
  xdotool windowmove --sync "$window" 0 0
  xdotool windowsize --sync "$window" "$1" "$2"
  sleep 0.5
}

# back_button_ar W H: a click on the app bar's back button (Arabic: at the
# right) of a W x H window.
back_button_ar() {
  click "$(awk -v w="$1" 'BEGIN { printf "%d", w - w * 30 / 375 }')" \
    "$(awk -v h="$2" 'BEGIN { if (h < 700) h = 700; printf "%d", 50 * h / 812 }')"
}

for size in 850x750 1272x693 1366x768 1920x1080; do
  w=${size%x*} h=${size#*x}
  open_client ar
  resize "$w" "$h"
  shot "size-$size-sign-in-ar" 3

  open_client ar 501234567
  resize "$w" "$h"
  shot "size-$size-home-ar" 3
  # The banner's button, then the first card of the grid (past the back
  # button and the search).
  keys Tab Return
  shot "size-$size-courses-ar" 2.5
  keys Tab Tab Tab Return
  shot "size-$size-course-ar" 6
done

open_client en 501234567
resize 850 750
sleep 2.5
keys Tab Return
sleep 2.5
keys Tab Tab Tab Return
shot size-850x750-course-en 6

# Resized while the course screen covers the grid: back, the grid fits the
# new size.
for size in 850x750 1920x1080; do
  w=${size%x*} h=${size#*x}
  open_client ar 501234567
  sleep 2.5
  keys Tab Return
  sleep 2.5
  keys Tab Tab Tab Return
  sleep 3
  resize "$w" "$h"
  sleep 1
  back_button_ar "$w" "$h"
  shot "size-$size-courses-after-course-ar" 2
done

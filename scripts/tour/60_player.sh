# A lesson playing in the course content screen: the first video of the first
# purchased course, auto-selected, with the watermark; then in full screen
# (the screen's own coordinates are known there) the speed menu open at 1.5x
# and the quality menu; Arabic and English; with OpenGL and with the software
# scene graph. The player takes the keyboard when its lesson opens.
start_platform

# player_scene LOCALE SUFFIX: one walk through the lesson.
player_scene() {
  open_client "$1" 501234567
  sleep 2.5
  if [[ $1 == ar ]]; then click 990 226; else click 290 226; fi
  sleep 2
  if [[ $1 == ar ]]; then click 373 270; else click 907 270; fi
  shot "lesson-$1$2" 6
  xdotool key --window "$window" f
  sleep 1.5
  # Full screen on the whole display: the speed button's centre is 24 +
  # half its width from the right and 40 + half its height from the bottom.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  shot "lesson-fullscreen-$1$2" 1
  click $((WIDTH - 62)) $((HEIGHT - 58))
  sleep 0.5
  click $((WIDTH - 84)) $((HEIGHT - 134))
  sleep 0.3
  click $((WIDTH - 62)) $((HEIGHT - 58))
  shot "lesson-speed-menu-$1$2" 1
  xdotool key --window "$window" Escape
  click $((WIDTH - 146)) $((HEIGHT - 58))
  shot "lesson-quality-menu-$1$2" 1
  xdotool key --window "$window" Escape
  xdotool key --window "$window" Escape
  shot "lesson-after-fullscreen-$1$2" 1
}

# The end of the first lesson: it is marked read and the next one is offered
# with its countdown.
for locale in ar en; do
  open_purchased_course "$locale" 501234567 907
  shot "lesson-next-offer-$locale" 9
done

player_scene ar ""
player_scene en ""
export QT_QUICK_BACKEND=software
player_scene ar "-software"
player_scene en "-software"
unset QT_QUICK_BACKEND

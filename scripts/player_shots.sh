#!/usr/bin/env bash
# The lesson player alone (tests/ui/player_harness) in a virtual X display,
# photographed playing with the watermark, with the speed menu open, the
# quality menu open and in full screen, in Arabic and English, once with the
# OpenGL scene graph and once with the software one. PNGs go to
# BUILD_DIR/tour/player-harness-*.png. For the player before the content
# screen shows it; `make tour` shows it in place (scripts/tour/60_player.sh).
set -euo pipefail
build_dir=$(realpath "${1:-build}")
out="$build_dir/tour"
harness="$build_dir/player_harness"
mkdir -p "$out"
# shellcheck source=xsession.sh
source "$(dirname "$0")/xsession.sh"
export QML_DISABLE_DISTANCEFIELD=1 HOME=$work XDG_CONFIG_HOME=$work/.config

# shoot NAME BACKEND LOCALE SHOW
shoot() {
  local name=$1 backend=$2 locale=$3 show=$4 line
  local -a env=()
  [[ $backend == software ]] && env=(QT_QUICK_BACKEND=software)
  exec {harness_out}< <(exec env "${env[@]}" "$harness" --locale "$locale" --show "$show" 2>"$work/$name.log")
  local pid=$!
  IFS= read -r -t 90 -u "$harness_out" line || { echo "player_shots: $name did not start" >&2; cat "$work/$name.log" >&2; return 1; }
  sleep 0.5
  local window
  window=$(xdotool search --onlyvisible --name "Player harness" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/player-harness-$name.png"
  echo "player_shots: $out/player-harness-$name.png ($line)"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exec {harness_out}<&-
}

for backend in opengl software; do
  for locale in ar en; do
    shoot "$backend-$locale-playing" "$backend" "$locale" none
    shoot "$backend-$locale-speed" "$backend" "$locale" speed
    shoot "$backend-$locale-quality" "$backend" "$locale" quality
    shoot "$backend-$locale-fullscreen" "$backend" "$locale" fullscreen
  done
done

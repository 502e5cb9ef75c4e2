#!/usr/bin/env bash
# Walks the client's screens against the demo platform in a virtual X display
# with OpenGL (Mesa), so blur and shadows render as on a desktop, and writes
# one PNG per screen and state to BUILD_DIR/tour/. Every scene starts the real
# program in a fresh home folder.
set -euo pipefail
build_dir=$(realpath "${1:-build}")
out="$build_dir/tour"
# TOUR_ONLY=PREFIX runs only the scenes whose file names start with PREFIX
# (e.g. TOUR_ONLY=30) and keeps the other pictures.
only=${TOUR_ONLY:-}
[[ -n $only ]] || rm -rf "$out"
mkdir -p "$out"

# Room for a window of 1920 x 1080, the largest size a scene gives it.
xsession_screen=1920x1200
# shellcheck source=xsession.sh
source "$(dirname "$0")/xsession.sh"

scenes_dir=$(dirname "$0")/tour
for scene in "$scenes_dir"/"$only"*.sh; do
  # shellcheck source=/dev/null
  source "$scene"
done
close_client
stop_platform

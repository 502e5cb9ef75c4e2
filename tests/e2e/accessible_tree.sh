#!/usr/bin/env bash
# The sign-in screen, the home, and a course with its lesson playing, as a
# screen reader reads them: the real program in a virtual X display, with the
# accessibility bus of a desktop session, its accessible tree read over AT-SPI
# by accessible_tree.py. Every control that takes the focus must have a name
# and a role that takes the keyboard, and each screen's controls their roles.
set -euo pipefail
build_dir=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
translations=$here/../../app/assets/translations/en.json
for tool in Xvfb /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "accessible_tree: $tool is not installed (make deps)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' || { echo "accessible_tree: python3-pyatspi is not installed (make deps)" >&2; exit 1; }
# shellcheck source=../../scripts/xsession.sh
source "$here/../../scripts/xsession.sh"
unset QT_QPA_PLATFORM QT_QUICK_BACKEND

# A session bus with the accessibility bus beside it, as a desktop session
# starts them; the client then exposes its tree without waiting to be asked.
start_session_bus
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_platform

status=0
check() { /usr/bin/python3 "$here/accessible_tree.py" "$1" "$translations" || status=1; }

open_client en
check sign-in

open_client en 501234567
check home
# The banner's button opens the purchased courses, the first card (after the
# back button and the search) its course; the lesson plays.
sleep 2
keys Tab Return
sleep 2.5
keys Tab Tab Tab Return
check course

close_client
exit $status

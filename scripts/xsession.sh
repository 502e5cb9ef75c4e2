#!/usr/bin/env bash
# Helpers to run the real program against the demo platform in a virtual X
# display with OpenGL (Mesa): sourced by the tour and by the tests that need a
# real display. Set build_dir (absolute) before sourcing; everything started
# here is ended, by its PID, when the sourcing script exits.
client="$build_dir/merdiva_edu_app"
server="$build_dir/merdiva_demo_platform"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses, of xsession_screen pixels (1440x900 unless
# set before sourcing).
display=90
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${xsession_screen:-1440x900}x24" +extension GLX +render -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

# start_platform [flags...]: a demo platform of its own for the next scenes.
platform_pid=""
start_platform() {
  stop_platform
  exec {platform_out}< <(exec "$server" --log "$work/platform.log" "$@")
  platform_pid=$!
  pids+=("$platform_pid")
  declare -gA printed=()
  for _ in 1 2 3 4; do
    IFS= read -r -t 60 -u "$platform_out" line || { echo "tour: the demo platform did not start" >&2; exit 1; }
    printed[${line%%=*}]=${line#*=}
  done
  export MERDIVA_SERVICE_ORIGIN=${printed[serviceOrigin]}
  export MERDIVA_WEB_ORIGIN=${printed[webOrigin]}
  export MERDIVA_API_KEY=${printed[apiKey]}
  export MERDIVA_PUSH_RELAY_URL=${printed[pushRelayUrl]}
}
stop_platform() {
  if [[ -n $platform_pid ]]; then kill "$platform_pid" 2>/dev/null || true; wait "$platform_pid" 2>/dev/null || true; fi
  platform_pid=""
}
# admin SWITCH [json]: flips a switch of the running platform.
admin() {
  curl -fsS -X POST "$MERDIVA_SERVICE_ORIGIN/admin/$1" -H 'Content-Type: application/json' \
    -H "x-api-key: $MERDIVA_API_KEY" -d "${2:-{\}}" >/dev/null
}

# open_client LOCALE [NUMBER [COUNTRY]]: starts the client in a fresh home with
# that locale; with a demo student's number (country 971 unless given), signed
# in as that student, as if an earlier run had left the session. client_env
# holds further VAR=value settings for the client alone.
client_pid=""
client_env=()
open_client() {
  close_client
  local home="$work/home-$RANDOM$RANDOM"
  # The application config folder: organisation, then program name.
  mkdir -p "$home/.config/Merdiva/merdiva_edu_app"
  printf '[General]\nlocale=%s\n' "$1" >"$home/.config/Merdiva/merdiva_edu_app/locale.ini"
  if [[ -n ${2:-} ]]; then
    local reply token
    reply=$(curl -fsS -X POST "$MERDIVA_SERVICE_ORIGIN/api/development/login" -H "x-api-key: $MERDIVA_API_KEY" \
      -H 'Content-Type: application/json' \
      -d "{\"username\":\"$2\",\"password\":\"demo1234\",\"country_code\":\"${3:-971}\"}")
    token=$(sed -n 's/.*"token":"\([^"]*\)".*/\1/p' <<<"$reply")
    [[ -n $token ]] || { echo "tour: no token for $2" >&2; exit 1; }
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
      "$build_dir/tools/merdiva_store_token" <<<"$token"
  fi
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share QML_DISABLE_DISTANCEFIELD=1 \
    env "${client_env[@]}" "$client" >"$work/client.log" 2>&1 &
  client_pid=$!
  pids+=("$client_pid")
  client_home=$home
  window=$(xdotool search --sync --onlyvisible --name "Merdiva Academy" | head -1)
}
# close_client: asks the client to end as the desktop session would (SIGTERM,
# an orderly end); after 20 s it is killed. Its exit code is left in
# client_status.
client_status=""
close_client() {
  client_status=""
  [[ -n $client_pid ]] || return 0
  kill -TERM "$client_pid" 2>/dev/null || true
  for _ in $(seq 200); do kill -0 "$client_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$client_pid" 2>/dev/null || true
  client_status=0
  wait "$client_pid" 2>/dev/null || client_status=$?
  client_pid=""
}
# start_session_bus: a private session bus for the programs started
# afterwards, as a desktop session has.
start_session_bus() {
  local bus
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 <<<"$bus")
  pids+=("$(tail -1 <<<"$bus")")
}
# start_notification_server [TIMEOUT_SECONDS]: a private session bus and a
# notification server (dunst) at the top right of the virtual display; the
# client started afterwards shows its desktop notifications there. A timeout
# of 0 keeps each notification until it is closed.
start_notification_server() {
  start_session_bus
  cat >"$work/dunstrc" <<INI
[global]
origin = top-right
offset = 24x24
width = 380
font = DejaVu Sans 12
frame_width = 1
frame_color = "#0D45D0"
corner_radius = 8
padding = 14
horizontal_padding = 16
format = "<b>%s</b>\n%b"
show_indicators = no
history_length = 100
[urgency_normal]
background = "#FFFFFF"
foreground = "#1C1B1F"
timeout = ${1:-0}
INI
  dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
  pids+=($!)
}

# push STUDENT_ID TITLE BODY: a push message through the demo relay to the
# student's registered installations.
push() {
  curl -fsS -X POST "$MERDIVA_PUSH_RELAY_URL/send" -H 'Content-Type: application/json' \
    -H "x-api-key: $MERDIVA_API_KEY" \
    -d "{\"to\":{\"student_id\":$1},\"notification\":{\"title\":\"$2\",\"body\":\"$3\"}}" >/dev/null
}
# link URL: hands a link to the running client, as the desktop would.
link() {
  HOME=$client_home XDG_CONFIG_HOME=$client_home/.config XDG_DATA_HOME=$client_home/.local/share "$client" "$1"
}
# shot NAME [SECONDS]: waits for animations, then photographs the window.
shot() {
  sleep "${2:-1.5}"
  # The root window holds what the OpenGL window shows; cut the window out.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"
  echo "tour: $out/$1.png"
}
# keys KEY...: keys pressed in the client's window. It is given the keyboard
# first: the virtual display has no window manager to give it, and a window
# without it takes Tab only once one of its controls has the keys.
keys() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key "$@"
}
# click X Y: a click at window coordinates (left-to-right, logical pixels).
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}
# click_in LOCALE X Y: a click at X of the English layout, mirrored in the
# 1280-wide window for Arabic, whose layout is the English one's mirror image.
click_in() {
  if [[ $1 == ar ]]; then click $((1280 - $2)) "$3"; else click "$2" "$3"; fi
}
# open_purchased_course LOCALE NUMBER X: the student's "my courses", then the
# card at X (English layout) of its first row.
open_purchased_course() {
  open_client "$1" "$2"
  sleep 2.5
  click_in "$1" 290 226
  sleep 2
  click_in "$1" "$3" 270
}


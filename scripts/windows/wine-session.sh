#!/usr/bin/env bash
# The Windows program under Wine in the virtual display of scripts/xsession.sh,
# against the demo platform running natively: sourced by the *_under_wine
# tests of the whole program as
#   source scripts/windows/wine-session.sh NAME BUILD_DIR WINDOWS_DIR
# BUILD_DIR is the Linux build (the demo platform, screen_check: $check);
# WINDOWS_DIR the Windows build whose program folder (dist/) runs. Screenshots
# go to BUILD_DIR/under-wine/NAME ($out, emptied here). A test that has no
# Windows build to run is skipped here. Everything started here ends when the
# sourcing script exits: the program and the Wine server of this prefix, then
# what xsession.sh started.
build_dir=$(realpath "$2")
windows_dir=$(realpath -m "$3")
check=$build_dir/screen_check
out=$build_dir/under-wine/$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=wine.sh
source "$here/wine.sh"
wine_skip_unless_built
# shellcheck source=../xsession.sh
source "$here/../xsession.sh"
trap 'close_wine_client; wine_end; cleanup' EXIT
unset QT_QPA_PLATFORM QT_QUICK_BACKEND
program_dir=$windows_dir/dist
rm -rf "$out"
mkdir -p "$out"

# fail WHAT: ends the test as failed, with the end of the program's log.
fail() {
  echo "FAIL: $*" >&2
  if [[ -s $work/client.log ]]; then
    echo "--- the program's log (end):" >&2
    grep -av '^ALSA' "$work/client.log" | tail -30 >&2 || true
  fi
  exit 1
}

# registry_has KEY [reg query options...]: the key (or its value) is in the
# prefix's registry. registry_value KEY [VALUE]: its data (the default value
# without VALUE), as reg query prints it.
registry_has() { wine_reg query "$1" "${@:2}" >/dev/null 2>&1; }
registry_value() {
  local which=(/ve)
  [[ -n ${2:-} ]] && which=(/v "$2")
  wine_reg query "$1" "${which[@]}" 2>/dev/null | tr -d '\r' | sed -n 's/^    .*    REG_[A-Z_]*    //p' | head -1
}

# The prefix's user folder (documents, application data, Start menu).
wine_user_dir() { echo "$WINEPREFIX/drive_c/users/$(id -un)"; }

# wine_session_prepare: the prefix; the program's settings folder (the locale)
# and its documents folder (the settings store; Wine links it to the home).
wine_session_prepare() {
  wine_prepare
  wine_environment QML_DISABLE_DISTANCEFIELD=1
  wine_config_dir=$(wine_user_dir)/AppData/Local/Merdiva/merdiva_edu_app
  wine_documents=$(realpath "$(wine_user_dir)/Documents")
}

# open_wine_client LOCALE: starts the program with that locale and waits for
# its window; its standard error is appended to $work/client.log. Fails when
# the program ends or shows no window within a minute.
wine_client_pid=""
open_wine_client() {
  close_wine_client
  mkdir -p "$wine_config_dir"
  printf '[General]\r\nlocale=%s\r\n' "$1" >"$wine_config_dir/locale.ini"
  (cd "$program_dir" && HOME=$wine_home exec "$wine64" merdiva_edu_app.exe >>"$work/client.log" 2>&1) &
  wine_client_pid=$!
  pids+=("$wine_client_pid")
  window=""
  local _
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name "^Merdiva Academy$" 2>/dev/null | head -1)
    [[ -n $window ]] && return 0
    kill -0 "$wine_client_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "FAIL: the program showed no window" >&2
  tail -20 "$work/client.log" >&2
  return 1
}

# close_wine_window: closes the window as its close button does (the window
# gets WM_CLOSE) and waits up to 20 s for the program to end; its exit code is
# left in client_status, empty when it did not end.
close_wine_window() {
  client_status=""
  [[ -n $wine_client_pid ]] || return 0
  HOME=$wine_home "$wine64" taskkill /im merdiva_edu_app.exe >/dev/null 2>&1
  local _
  for _ in $(seq 200); do kill -0 "$wine_client_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$wine_client_pid" 2>/dev/null && return 0
  client_status=0
  wait "$wine_client_pid" 2>/dev/null || client_status=$?
  wine_client_pid=""
}

# close_wine_client: ends a program still running, by its PID.
close_wine_client() {
  [[ -n $wine_client_pid ]] || return 0
  kill "$wine_client_pid" 2>/dev/null || true
  wait "$wine_client_pid" 2>/dev/null || true
  wine_client_pid=""
}

# wait_for DESCRIPTION SECONDS COMMAND...: polls until COMMAND succeeds; says
# what did not happen and fails when it does not within SECONDS.
wait_for() {
  local what=$1 seconds=$2 _
  shift 2
  for _ in $(seq $((seconds * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "FAIL: $what, not within $seconds s" >&2
  return 1
}

# api_count PATTERN: how many requests of the platform's log (from line
# $log_from on) match the extended regular expression, as "METHOD path".
log_from=1
api_count() {
  tail -n +"$log_from" "$work/platform.log" | sed -n 's/^\[api\] \([A-Z]*\) \/api\/development\/\([^ ]*\) .*/\1 \2/p' \
    | grep -cE "$1" || true
}
api_sent() { (($(api_count "$1") > 0)); }
# next_start_log: later api_count calls read only what arrives from now on.
next_start_log() { log_from=$(($(wc -l <"$work/platform.log") + 1)); }

# sign_in NUMBER PASSWORD: types the sign-in form as a student does, once the
# start screen has moved to it.
sign_in() {
  wait_for "the start screen asked for the minimum version" 60 api_sent '^GET min-app-version$'
  # The route changes to sign-in and focuses the number field.
  sleep 2
  xdotool type --window "$window" "$1"
  # Past the country's flag to the password.
  xdotool key --window "$window" Tab Tab
  xdotool type --window "$window" "$2"
  xdotool key --window "$window" Return
}

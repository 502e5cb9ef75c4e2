#!/usr/bin/env bash
# The Windows installer (make windows-package; `make test` makes it) under
# Wine: a silent install for the current user lays the program out with its
# Start menu entry and its entry in the installed programs; the installed
# program starts against the demo platform without the development logs, a
# student signs in on the keyboard, and the program registers itself as the
# merdiva: link handler; a link handed to that handler as the shell does
# reaches the running program, which opens the link's route (the home, over
# "my courses"); closing the window ends it
# with exit code 0; the uninstaller removes exactly what was installed, the
# program's link registration included, and leaves the student's documents.
#   installer_under_wine.sh BUILD_DIR WINDOWS_RELEASE_DIR
set -euo pipefail
release_dir=$(realpath -m "$2")
setup=$(find "$release_dir" -maxdepth 1 -name 'merdiva-academy-setup-*.exe' -print -quit 2>/dev/null || true)
if [[ -z $setup ]]; then
  echo "SKIP  : no installer in $release_dir (make windows-package; make test makes it where the toolchain is at hand)"
  exit 0
fi
# shellcheck source=../../scripts/windows/wine-session.sh
source "$(dirname "$0")/../../scripts/windows/wine-session.sh" installer "$1" "$release_dir"

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\MerdivaAcademy'
handler_key='HKCU\Software\Classes\merdiva\shell\open\command'
start_menu_entry="Start Menu/Programs/Merdiva Academy.lnk"

wine_session_prepare
status=0
wine_run "$setup" /S || status=$?
wineserver -w || true
((status == 0)) || fail "the silent install ended with exit code $status"
programs=$(wine_user_dir)/AppData/Local/Programs
installed="$programs/Merdiva Academy"
for file in merdiva_edu_app.exe data/app.so libmpv-2.dll Qt6Quick.dll platforms/qwindows.dll \
  qml/QtQuick/Controls/qmldir uninstall.exe; do
  [[ -f $installed/$file ]] || fail "the install lacks $file"
done
[[ -f "$(wine_user_dir)/AppData/Roaming/Microsoft/Windows/$start_menu_entry" ]] || fail "no Start menu entry"
version=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' "$release_dir/merdiva.nsi")
[[ $(registry_value "$uninstall_key" DisplayVersion) == "$version" ]] \
  || fail "the installed programs do not list version $version"

# The installed program, as a student starts it.
program_dir=$installed
start_platform
open_wine_client en || fail "the installed program showed no window"
wait_for "the start screen asked for the minimum version" 60 api_sent '^GET min-app-version$' \
  || fail "no start-up requests"
sleep 2
shot start 0
"$check" shows "$out/start.png" || fail "the installed program's start screen is blank"

# Signed in on the keyboard, on to "my courses" (the banner's button).
sign_in 501234567 demo1234
wait_for "the home asked for the purchases" 30 api_sent '^GET panel/webinars/purchases$' || fail "no home"
sleep 3
shot home 0
"$check" differ "$out/start.png" "$out/home.png" || fail "the window still shows the start screen after the sign-in"
xdotool key --window "$window" Tab
xdotool key --window "$window" Return
sleep 2
shot courses 0
"$check" differ "$out/home.png" "$out/courses.png" || fail "\"my courses\" did not open"

# A link as the shell hands it to the registered handler: the handler's
# command with the link for %1 (Wine's shell does not look in the user's
# classes, Windows' does). The second start hands it to the running program
# over the pipe and ends; the running program opens the home the link names
# over "my courses".
handler=$(registry_value "$handler_key")
[[ $handler =~ ^\"([^\"]+)\"\ \"%1\"$ ]] || fail "the merdiva: handler's command is not the program and the link: $handler"
handler_program=${BASH_REMATCH[1]}
[[ $(HOME=$wine_home "$wine64" winepath -u "$handler_program" 2>/dev/null) -ef $installed/merdiva_edu_app.exe ]] \
  || fail "the merdiva: handler is not the installed program: $handler_program"
status=0
HOME=$wine_home timeout 60 "$wine64" "$handler_program" 'merdiva://open#/dektop-nav' >"$work/second-start.log" 2>&1 \
  || status=$?
((status == 0)) || fail "the start that hands the link over ended with exit code $status: $(tail -3 "$work/second-start.log")"
kill -0 "$wine_client_pid" 2>/dev/null || fail "the running program ended when the link arrived"
link_opened() {
  shot link 0 >/dev/null
  "$check" differ "$out/courses.png" "$out/link.png"
}
wait_for "the window changed after the link" 30 link_opened || fail "the link changed nothing in the running program"
sleep 2
shot link 0
# Within the few pixels of the pictures still loading, the home again.
! "$check" differ "$out/home.png" "$out/link.png" || fail "the link did not open the home ($out/link.png)"

if grep -aE 'merdiva\.(dev|log):|Response Body|New Http Request' "$work/client.log" >&2; then
  fail "the installed program prints the development logs"
fi
close_wine_window
[[ $client_status == 0 ]] || fail "closing the window ended the installed program with exit code ${client_status:-(none)}"

# What the uninstaller must leave: the settings store in the documents, and
# another program's folder beside this one.
store=$wine_documents/merdiva_box.sqlite
[[ -f $store ]] || fail "the installed program made no settings store at $store"
mkdir -p "$programs/Another Program"
echo kept >"$programs/Another Program/kept.txt"

status=0
wine_run "$installed/uninstall.exe" /S || status=$?
# The uninstaller runs on as a copy of itself: wait for every program of the prefix.
wineserver -w || true
((status == 0)) || fail "the silent uninstall ended with exit code $status"
[[ ! -e $installed ]] || fail "the uninstaller left $installed"
[[ ! -e "$(wine_user_dir)/AppData/Roaming/Microsoft/Windows/$start_menu_entry" ]] \
  || fail "the uninstaller left the Start menu entry"
! registry_has "$uninstall_key" || fail "the uninstaller left its entry in the installed programs"
! registry_has 'HKCU\Software\Classes\merdiva' || fail "the uninstaller left the merdiva: link registration"
[[ -f $store ]] || fail "the uninstaller removed the student's settings store from the documents"
[[ -f "$programs/Another Program/kept.txt" ]] || fail "the uninstaller removed another program's folder"
echo "installer_under_wine: installed, started without development logs, a merdiva: link handed over and opened," \
  "exit code 0, uninstalled with the documents kept; shots in $out"

#!/usr/bin/env bash
# The Windows installer (make windows-package) under Wine: a silent install for
# the current user lays the program out with its Start menu entry and its entry
# in the installed programs; the installed program starts against the demo
# platform without the development logs and ends with exit code 0 when its
# window is closed; the uninstaller removes all of it, the merdiva: link
# registration the program made included.
#   installer_under_wine.sh BUILD_DIR WINDOWS_RELEASE_DIR
set -euo pipefail
build_dir=$(realpath "$1")
release_dir=$(realpath -m "$2")
setup=$(find "$release_dir" -maxdepth 1 -name 'merdiva-academy-*-setup.exe' -print -quit 2>/dev/null || true)
if [[ -z $setup ]]; then
  echo "SKIP  : no installer in $release_dir (make windows-package)"
  exit 0
fi
# The program the session helpers run: the installed one, set below.
windows_dir=$release_dir
out=$build_dir/under-wine/installer
# shellcheck source=../../scripts/windows/wine-session.sh
source "$(dirname "$0")/../../scripts/windows/wine-session.sh"
rm -rf "$out"
mkdir -p "$out"

fail() {
  echo "FAIL: $*" >&2
  [[ -f $work/client.log ]] && { echo "--- the program's log (end):" >&2; tail -20 "$work/client.log" >&2; }
  exit 1
}
user_dir() { echo "$WINEPREFIX/drive_c/users/$(id -un)"; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\MerdivaAcademy'
registry_has() { HOME=$wine_home "$wine64" reg query "$1" "${@:2}" >/dev/null 2>&1; }

wine_session_prepare
status=0
wine_run "$setup" /S || status=$?
wineserver -w || true
((status == 0)) || fail "the silent install ended with exit code $status"
installed="$(user_dir)/AppData/Local/Programs/Merdiva Academy"
for file in merdiva_edu_app.exe data/app.so libmpv-2.dll Qt6Quick.dll platforms/qwindows.dll \
  qml/QtQuick/Controls/qmldir uninstall.exe; do
  [[ -f $installed/$file ]] || fail "the install lacks $file"
done
[[ -f "$(user_dir)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Merdiva Academy.lnk" ]] \
  || fail "no Start menu entry"
version=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' "$release_dir/merdiva.nsi")
HOME=$wine_home "$wine64" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -q "$version" \
  || fail "the installed programs do not list version $version"

# The installed program, as a student starts it.
program_dir=$installed
start_platform
open_wine_client en || fail "the installed program showed no window"
wait_for "the start screen asked for the minimum version" 60 api_sent '^GET min-app-version$' \
  || fail "no start-up requests"
sleep 2
shot start 0
"$build_dir/screen_check" shows "$out/start.png" || fail "the installed program's start screen is blank"
if grep -aE 'merdiva\.(dev|log):|Response Body|New Http Request' "$work/client.log" >&2; then
  fail "the installed program prints the development logs"
fi
close_wine_window
[[ $client_status == 0 ]] || fail "closing the window ended the installed program with exit code ${client_status:-(none)}"
registry_has 'HKCU\Software\Classes\merdiva\shell\open\command' || fail "the program did not register merdiva: links"

status=0
wine_run "$installed/uninstall.exe" /S || status=$?
# The uninstaller runs on as a copy of itself: wait for every program of the prefix.
wineserver -w || true
((status == 0)) || fail "the silent uninstall ended with exit code $status"
[[ ! -e $installed ]] || fail "the uninstaller left $installed"
[[ ! -e "$(user_dir)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Merdiva Academy.lnk" ]] \
  || fail "the uninstaller left the Start menu entry"
! registry_has "$uninstall_key" || fail "the uninstaller left its entry in the installed programs"
! registry_has 'HKCU\Software\Classes\merdiva' || fail "the uninstaller left the merdiva: link registration"
echo "installer_under_wine: installed, started without development logs, exit code 0, uninstalled; shot in $out"

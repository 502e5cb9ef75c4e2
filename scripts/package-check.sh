#!/usr/bin/env bash
# Installs the Debian package on this machine and checks it as a student's
# desktop would use it; run by hand as root after `make package`:
#   scripts/package-check.sh BUILD_DIR [PACKAGE.deb]
# lintian, dpkg -i, the installed launcher started against the demo platform
# (from BUILD_DIR) in a virtual display, a merdiva: link handed over by
# xdg-open reaching the running program, then dpkg -r leaving nothing behind.
# Pictures go to BUILD_DIR/package-check/.
set -euo pipefail
build_dir=$(realpath "${1:-build}")
deb=${2:-$(ls "$build_dir"/merdiva-edu-app_*.deb | tail -1)}
out="$build_dir/package-check"
mkdir -p "$out"
[[ $(id -u) -eq 0 ]] || { echo "package-check: dpkg -i needs root" >&2; exit 1; }
if dpkg-query -W -f='${Status}' merdiva-edu-app 2>/dev/null | grep -q "install ok installed"; then
  echo "package-check: merdiva-edu-app is installed already; remove it first" >&2
  exit 1
fi

echo "== lintian $deb"
lintian --fail-on error "$deb"

echo "== dpkg -i"
dpkg -i "$deb"
dpkg -L merdiva-edu-app >"$out/files.txt"
removed=0
remove_package() { if ((removed == 0)); then dpkg -r merdiva-edu-app >/dev/null; removed=1; fi; }

# shellcheck source=xsession.sh
source "$(dirname "$0")/xsession.sh"
trap 'cleanup; remove_package' EXIT
client=/usr/bin/merdiva_edu_app

start_platform
# A signed-in student on the home screen, started through the installed launcher.
open_client en 501234567
shot home-before-link 3
echo "== xdg-open"
xdg_link() {
  HOME=$client_home XDG_CONFIG_HOME=$client_home/.config XDG_DATA_HOME=$client_home/.local/share \
    XDG_CURRENT_DESKTOP=X-Generic xdg-open "$1"
}
# A link naming no route is logged by the running program: proof of arrival.
xdg_link "merdiva://open#/nowhere"
for _ in $(seq 50); do grep -q "Deep link ignored, it names no route: merdiva://open#/nowhere" "$work/client.log" && break; sleep 0.2; done
grep "Deep link ignored" "$work/client.log"
xdg_link "merdiva://open#/dektop-login"
shot sign-in-after-link 3
if cmp -s "$out/home-before-link.png" "$out/sign-in-after-link.png"; then
  echo "package-check: the link changed nothing on the screen" >&2
  exit 1
fi
close_client
stop_platform

echo "== dpkg -r"
remove_package
left=()
while IFS= read -r path; do
  [[ -e $path && ! -d $path ]] && left+=("$path")
done <"$out/files.txt"
if ((${#left[@]} > 0)); then
  echo "package-check: left behind: ${left[*]}" >&2
  exit 1
fi
for path in /usr/lib/merdiva_edu_app /usr/bin/merdiva_edu_app /usr/share/applications/merdiva-academy.desktop; do
  [[ ! -e $path ]] || { echo "package-check: $path is still there" >&2; exit 1; }
done
echo "package-check: installed, started, reached by a link, removed cleanly"

#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, run and tour.
# Idempotent: on a machine that has them all it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain; clang 16 builds the fuzz targets (libFuzzer, and the
  # std::source_location that clang 14 lacks)
  cmake ninja-build g++ pkg-config clang-16 libclang-rt-16-dev clang-format clang-tidy
  # Qt 6 and the QML modules the client imports
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev qcoro-qt6-dev
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qt5compat-graphicaleffects
  qml6-module-qtquick-dialogs qml6-module-qtqml-models qml6-module-qtquick-shapes
  # the QtQuick and QtQml type descriptions that qmllint checks against
  qml6-module-qtquick qml6-module-qtqml
  # Qt Quick's accessible item, which gives the password field its name
  qt6-declarative-private-dev
  # libraries
  nlohmann-json3-dev libsqlite3-dev libsodium-dev zlib1g-dev libcpp-httplib-dev libssl-dev libmpv-dev
  libxss-dev
  # media for the demo platform, virtual display and screenshots for the tour
  ffmpeg libgl1-mesa-dri xvfb xauth x11-utils imagemagick xdotool curl fonts-dejavu-core
  # tests and benchmarks (ip makes links inside a test's own network namespace;
  # simdjson is the limit the reading of replies is measured against, heaptrack
  # shows where the home's memory goes)
  libgtest-dev libbenchmark-dev iproute2 libsimdjson-dev heaptrack
  # the video engine's own player, against which `make bench` times the first frame
  mpv
  # a private session bus for the keep-awake and notification tests; a
  # notification server on the tour's virtual display
  dbus-daemon dunst
  # the accessibility bus and a screen reader's client library, through which a
  # test reads the client's accessible tree as an assistive technology does
  at-spi2-core python3-pyatspi
  # the Windows build (`make windows`): MinGW-w64 with posix threads, its tools
  # (widl, gendef), the prebuilt toolchain's archives, Python for the layout of
  # the program folder (its QML modules), Wine to run the program and its tests,
  # NSIS for the installer
  g++-mingw-w64-x86-64-posix mingw-w64-tools zstd python3 wine64 wine nsis
  # the Debian package (`make package`): its checks, and opening merdiva: links as a desktop does
  dpkg-dev lintian desktop-file-utils xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -o DPkg::Lock::Timeout=900 -qq
$SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends "${missing[@]}"

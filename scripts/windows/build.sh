#!/usr/bin/env bash
# `make windows`: the program cross-built for Windows with MinGW-w64 into
# BUILD_DIR (default build-windows), and its folder laid out as an installer
# takes it in BUILD_DIR/dist: merdiva_edu_app.exe, data/app.so, the Qt DLLs,
# plug-ins and QML modules, the compiler's runtime and libmpv-2.dll with its
# libraries. The Windows tests (tests/windows) are built too; the Linux build's
# `*_under_wine` tests run them.
#   scripts/windows/build.sh [--if-available] [BUILD_DIR]
# --if-available (`make test`): without the toolchain, say so and build nothing
# (the *_under_wine tests then report themselves skipped).
# Environment: MERDIVA_WINDOWS_TOOLCHAIN (the prebuilt toolchain's archives,
# default ../shared/windows beside the project), BUILD_TYPE (Release),
# DEVELOPMENT_LOGS (ON; OFF for what students get), BUILD_TESTS (ON), JOBS
# (ninja's default). A build folder keeps what it was configured with, but for
# DEVELOPMENT_LOGS and BUILD_TESTS when they are given.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if_available=false
if [[ ${1:-} == --if-available ]]; then
  if_available=true
  shift
fi
build=$(mkdir -p "${1:-$root/build-windows}" && cd "${1:-$root/build-windows}" && pwd)
build_type=${BUILD_TYPE:-Release}
development_logs=${DEVELOPMENT_LOGS:-ON}
build_tests=${BUILD_TESTS:-ON}
jobs=()
[[ -n ${JOBS:-} ]] && jobs=(--parallel "$JOBS")

status=0
sdk=$(bash "$root/scripts/windows/toolchain.sh" "$build/toolchain") || status=$?
if ((status == 2)) && $if_available; then
  echo "windows: no Windows build; the *_under_wine tests are skipped" >&2
  exit 0
fi
((status == 0)) || exit "$status"

# The build steps' SVG renderer runs here, so it is built for this machine.
if [[ ! -f $build/host-tools/build.ninja ]]; then
  cmake -S "$root/tools/host" -B "$build/host-tools" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build/host-tools" "${jobs[@]}"

if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows/mingw-w64.cmake" \
    -DMERDIVA_WINDOWS_SDK="$sdk" \
    -DCMAKE_BUILD_TYPE="$build_type" \
    -DMERDIVA_DEVELOPMENT_LOGS="$development_logs" -DMERDIVA_BUILD_TESTS="$build_tests" \
    -DMERDIVA_HOST_RENDER_SVG="$build/host-tools/render_svg" \
    -DMERDIVA_MPV_DLL="$sdk/mpv/bin/libmpv-2.dll"
else
  options=()
  [[ -n ${DEVELOPMENT_LOGS:-} ]] && options+=(-DMERDIVA_DEVELOPMENT_LOGS="$DEVELOPMENT_LOGS")
  [[ -n ${BUILD_TESTS:-} ]] && options+=(-DMERDIVA_BUILD_TESTS="$BUILD_TESTS")
  ((${#options[@]} == 0)) || cmake "${options[@]}" "$build" >/dev/null
fi
cmake --build "$build" "${jobs[@]}"

# The program folder, laid out afresh so nothing of an earlier layout stays.
rm -rf "$build/dist"
cmake --install "$build" --prefix "$build/dist" >"$build/install.log"
echo "windows: $build/dist/merdiva_edu_app.exe"

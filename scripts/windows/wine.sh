#!/usr/bin/env bash
# Helpers to run the Windows build under Wine, sourced by the *_under_wine
# tests. Set windows_dir (the Windows build, absolute) before sourcing, and
# work (a folder of the caller's, removed by it) before wine_prepare. Every
# Windows program started here runs in a Wine prefix of its own in $work,
# whose home is $work/home (so its documents folder is too); wine_end stops
# that prefix's Wine server, and nothing else.
wine64=/usr/lib/wine/wine64
export WINEDEBUG=${WINEDEBUG:--all}
# Neither the .NET runtime nor the HTML engine: Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPREFIX

# wine_skip_unless_built: ends the test as skipped (CTest reads the SKIP line)
# when there is no Windows build or no Wine to run it.
wine_skip_unless_built() {
  if [[ ! -x $wine64 ]]; then
    echo "SKIP  : Wine is not installed ($wine64; make deps)"
    exit 0
  fi
  if [[ ! -f $windows_dir/dist/merdiva_edu_app.exe ]]; then
    echo "SKIP  : no Windows build in $windows_dir (make windows; it needs the toolchain of MERDIVA_WINDOWS_TOOLCHAIN)"
    exit 0
  fi
}

# The folders of the DLLs that the test programs (not laid out like the
# program) load: Qt, the libraries, the compiler's runtime.
wine_dll_path() {
  local sdk=$windows_dir/toolchain dirs=() dir path=
  dirs=("$sdk/qt/bin" "$sdk/deps/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
    "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")
  for dir in "${dirs[@]}"; do path+="${path:+;}Z:${dir//\//\\}"; done
  echo "$path"
}

# wine_prepare: a fresh prefix in $work, made without a display, in which a
# Windows program's Qt messages go to standard error (without a console they
# would go to the debugger).
wine_prepare() {
  export WINEPREFIX=$work/wineprefix
  wine_home=$work/home
  mkdir -p "$wine_home"
  if ! HOME=$wine_home DISPLAY= "$wine64" wineboot -i >"$work/wineboot.log" 2>&1; then
    echo "wine: the prefix $WINEPREFIX could not be made:" >&2
    tail -20 "$work/wineboot.log" >&2
    return 1
  fi
  wineserver -w || true
  wine_environment QT_FORCE_STDERR_LOGGING=1
}

# wine_environment NAME=VALUE...: variables for the Windows programs that Wine
# does not hand over from here (those named QT_*), in the prefix's
# HKCU\Environment.
wine_environment() {
  local pair
  for pair in "$@"; do
    wine_reg add 'HKCU\Environment' /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null 2>&1 \
      || { echo "wine: ${pair%%=*} could not be set in the prefix" >&2; return 1; }
  done
  wineserver -w || true
}

# wine_reg ARGUMENTS...: Wine's reg (add, query, delete) on the prefix's registry.
wine_reg() {
  HOME=$wine_home "$wine64" reg "$@"
}

# wine_run PROGRAM [ARGUMENTS...]: runs a Windows program in the prefix and
# returns its exit code.
wine_run() {
  HOME=$wine_home WINEPATH="$(wine_dll_path)" "$wine64" "$@"
}

# wine_end: stops the Wine server of this prefix (and the programs still in it).
wine_end() {
  [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

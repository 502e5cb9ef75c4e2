# The Windows cross build (`make windows`): MinGW-w64 x86_64 with posix threads
# (Debian's g++-mingw-w64-x86-64-posix) against the Qt for Windows and the
# libraries that scripts/windows/toolchain.sh unpacks. MERDIVA_WINDOWS_SDK
# (a -D or the environment) is that folder: qt/, deps/ and mpv/.
if(NOT DEFINED MERDIVA_WINDOWS_SDK)
    set(MERDIVA_WINDOWS_SDK "$ENV{MERDIVA_WINDOWS_SDK}")
endif()
if(NOT IS_DIRECTORY "${MERDIVA_WINDOWS_SDK}/qt")
    message(FATAL_ERROR "MERDIVA_WINDOWS_SDK (\"${MERDIVA_WINDOWS_SDK}\") holds no Qt for Windows: "
                        "run scripts/windows/toolchain.sh, or `make windows`")
endif()
# try_compile projects read this file again: hand them the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MERDIVA_WINDOWS_SDK)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 10)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER /usr/bin/${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${triple}-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/${triple}-windres)
set(CMAKE_AR /usr/bin/${triple}-ar)
set(CMAKE_RANLIB /usr/bin/${triple}-ranlib)

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${MERDIVA_WINDOWS_SDK}/qt ${MERDIVA_WINDOWS_SDK}/deps)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PREFIX_PATH ${MERDIVA_WINDOWS_SDK}/qt ${MERDIVA_WINDOWS_SDK}/deps)

# Qt's build-time tools (moc, rcc, qmlcachegen, ...) are those of the building
# machine's Qt of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config finds the Windows libraries only (SQLite, zlib, and the video
# engine's headers: its DLL is loaded at run time).
set(ENV{PKG_CONFIG_LIBDIR} "${MERDIVA_WINDOWS_SDK}/deps/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

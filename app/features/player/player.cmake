# The lesson video player and the video engine under it, added to app_core
# from app/ (included there, so resource paths stay those of the module).
# The video engine (its headers), the screensaver inhibition over D-Bus, and
# the engine's library loaded off the UI thread.
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
find_package(Qt6 REQUIRED COMPONENTS DBus Concurrent)

target_sources(app_core PRIVATE
    features/player/hls_video_player_state.cpp features/player/hls_video_player_state.h
    features/player/keyboard_shortcuts.cpp features/player/keyboard_shortcuts.h
    features/player/lesson_link.cpp features/player/lesson_link.h
    features/player/watermark_overlay_state.cpp features/player/watermark_overlay_state.h
    platform/capture_exclusion.h
    platform/mpv_installation.cpp platform/mpv_installation.h
    platform/mpv_lesson_stream.cpp platform/mpv_lesson_stream.h
    platform/mpv_library.cpp platform/mpv_library.h
    platform/mpv_opengl_video_item.cpp platform/mpv_opengl_video_item.h
    platform/mpv_player.cpp platform/mpv_player.h
    platform/mpv_track_list.cpp platform/mpv_track_list.h
    platform/mpv_software_video_item.cpp platform/mpv_software_video_item.h
    platform/wake_lock.h
)
if(WIN32)
    target_sources(app_core PRIVATE platform/capture_exclusion_win.cpp platform/wake_lock_win.cpp)
    # SetWindowDisplayAffinity (capture exclusion), SetThreadExecutionState (keep-awake).
    target_link_libraries(app_core PUBLIC user32 kernel32)
else()
    pkg_check_modules(XSS REQUIRED IMPORTED_TARGET x11 xscrnsaver)
    target_sources(app_core PRIVATE platform/capture_exclusion_other.cpp platform/wake_lock_linux.cpp)
    # Keep-awake: org.freedesktop.ScreenSaver over D-Bus, else the X11
    # screensaver extension.
    target_link_libraries(app_core PRIVATE Qt6::DBus PkgConfig::XSS)
endif()
# The engine's headers only: its library is loaded at run time (mpv_library.h).
target_include_directories(app_core PUBLIC ${MPV_INCLUDE_DIRS})
# The engine's library is loaded on a worker thread (mpv_library.cpp).
target_link_libraries(app_core PRIVATE Qt6::Concurrent)
target_include_directories(app_core PRIVATE features/player platform)

qt_target_qml_sources(app_core
    QML_FILES
        features/player/HlsVideoPlayer.qml
        features/player/PlayerControls.qml
        features/player/PlayerMenuButton.qml
        features/player/ShortcutsOverlay.qml
        features/player/WatermarkOverlayWidget.qml
)

qt_add_resources(app_core "merdiva_player_icons"
    PREFIX "/"
    FILES
        assets/icons/check.svg
        assets/icons/fullscreen.svg
        assets/icons/fullscreen_exit.svg
        assets/icons/high_quality.svg
        assets/icons/pause.svg
        assets/icons/skip_next.svg
        assets/icons/skip_previous.svg
        assets/icons/speed.svg
        assets/icons/volume_off.svg
        assets/icons/volume_up.svg
)

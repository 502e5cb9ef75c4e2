# Lessons downloaded for studying without a network: sealed per student with
# libsodium on every platform, played through the engine's own scheme.
target_sources(app_core PRIVATE
    features/offline/download_failure.h
    features/offline/download_index.cpp features/offline/download_index.h
    features/offline/download_progress.cpp features/offline/download_progress.h
    features/offline/downloads_page_controller.cpp features/offline/downloads_page_controller.h
    features/offline/hls_playlist.cpp features/offline/hls_playlist.h
    features/offline/lesson_download.cpp features/offline/lesson_download.h
    features/offline/sealed_state_writer.cpp features/offline/sealed_state_writer.h
    features/offline/background_sealer.cpp features/offline/background_sealer.h
    features/offline/offline_courses.cpp features/offline/offline_courses.h
    features/offline/offline_study.cpp features/offline/offline_study.h
    features/offline/offline_downloads.cpp features/offline/offline_downloads.h
    features/offline/offline_lessons.cpp features/offline/offline_lessons.h
    features/offline/sealed_lesson_file.cpp features/offline/sealed_lesson_file.h
    features/offline/student_key.cpp features/offline/student_key.h
)
# The lessons' sealing (XChaCha20-Poly1305) and their names' digests, on
# Windows too.
target_link_libraries(app_core PRIVATE PkgConfig::SODIUM)
target_sources(app_core PRIVATE
    features/offline/lesson_download_state.cpp features/offline/lesson_download_state.h)
target_include_directories(app_core PRIVATE features/offline)
qt_target_qml_sources(app_core QML_FILES
    features/offline/DownloadsPage.qml
    features/offline/LessonDownloadBar.qml
    features/offline/OfflineStudyScreen.qml
    features/offline/SignOutDownloadsDialog.qml)

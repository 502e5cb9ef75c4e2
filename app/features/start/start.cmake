# The session start screen, the version gate, and the force-update dialog and
# page, added to app_core from app/
# (included there, so resource paths stay those of the module).
target_sources(app_core PRIVATE
    features/start/app_version_controller.cpp features/start/app_version_controller.h
    features/start/user_state_controller.cpp features/start/user_state_controller.h
)
qt_target_qml_sources(app_core
    QML_FILES
        features/start/ForceUpdateDialog.qml
        features/start/ForceUpdatePage.qml
        features/start/StartShimmer.qml
        features/start/UserState.qml
)
# Its QML-visible types' headers, included by bare name by the generated
# type registration.
target_include_directories(app_core PRIVATE features/start)

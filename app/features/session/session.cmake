# The signed-in student's state the screens share: the current user, the
# notifications, the theme, and the shared data source, added to app_core from app/
# (included there, so resource paths stay those of the module).
target_sources(app_core PRIVATE
    features/session/current_user_controller.cpp features/session/current_user_controller.h
    features/session/notifications_controller.cpp features/session/notifications_controller.h
    features/session/shared_remote_datasources.cpp features/session/shared_remote_datasources.h
    features/session/theme_controller.cpp features/session/theme_controller.h
)
# Its QML-visible types' headers, included by bare name by the generated
# type registration.
target_include_directories(app_core PRIVATE features/session)

# The navigation bar, the home page, the notifications page and sheet, and
# the contact sheet, added to app_core from app/
# (included there, so resource paths stay those of the module).
target_sources(app_core PRIVATE
    features/home/d_home_controller.cpp features/home/d_home_controller.h
    features/home/d_home_datasource.cpp features/home/d_home_datasource.h
    features/home/d_nav_controller.cpp features/home/d_nav_controller.h
    features/home/notification_list_model.cpp features/home/notification_list_model.h
)
qt_target_qml_sources(app_core
    QML_FILES
        features/home/AccountMenu.qml
        features/home/ContactUsSheet.qml
        features/home/ContinueLessonCard.qml
        features/home/DHomeScreen.qml
        features/home/DNavbar.qml
        features/home/DNotificationsWidget.qml
        features/home/HomeIconCard.qml
        features/home/HomeScreen.qml
        features/home/NotificationDetailsSheet.qml
)
# Its QML-visible types' headers, included by bare name by the generated
# type registration.
target_include_directories(app_core PRIVATE features/home)

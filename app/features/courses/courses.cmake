# The course grids and cards, the catalogue controller and the purchase list, added to app_core from app/
# (included there, so resource paths stay those of the module).
target_sources(app_core PRIVATE
    features/courses/purchase_list_model.cpp features/courses/purchase_list_model.h
    features/courses/shared_courses_controller.cpp features/courses/shared_courses_controller.h
)
qt_target_qml_sources(app_core
    QML_FILES
        features/courses/CourseGrid.qml
        features/courses/CourseSearchField.qml
        features/courses/DPurchasedCourseWidget.qml
        features/courses/DesktopCourseScreen.qml
        features/courses/DesktopFreeCoursesScreen.qml
)
# Its QML-visible types' headers, included by bare name by the generated
# type registration.
target_include_directories(app_core PRIVATE features/courses)

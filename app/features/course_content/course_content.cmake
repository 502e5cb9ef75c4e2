# One course's content screen: its chapters and lessons as a tree, the lesson
# order, PDF downloads and the route's binding, added to app_core from app/
# (included there, so resource paths stay those of the module). The lesson
# player it shows is the player's part.
target_sources(app_core PRIVATE
    features/course_content/course_downloads.cpp features/course_content/course_downloads.h
    features/course_content/course_tree_model.cpp features/course_content/course_tree_model.h
    features/course_content/d_course_bindings.cpp features/course_content/d_course_bindings.h
    features/course_content/d_course_remote_datasource.cpp features/course_content/d_course_remote_datasource.h
    features/course_content/d_purchased_course_videos_controller.cpp features/course_content/d_purchased_course_videos_controller.h
    features/course_content/lesson_order.cpp features/course_content/lesson_order.h
    features/course_content/pdf_download.cpp features/course_content/pdf_download.h
)
qt_target_qml_sources(app_core
    QML_FILES
        features/course_content/CourseTreeRow.qml
        features/course_content/DCourseVideosListScreen.qml
        features/course_content/PdfDownloadedDialog.qml
        features/course_content/ReadBadge.qml
)
# Its QML-visible types' headers, included by bare name by the generated
# type registration.
target_include_directories(app_core PRIVATE features/course_content)

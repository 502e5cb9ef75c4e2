import QtQuick
import Merdiva
import Merdiva.Design

// The free trial courses as a grid of cards. While the purchased courses
// load, it shows the loading animation like the purchased course page.
AppScreen {
    id: screen
    objectName: "desktopFreeCoursesScreen"

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    CustomAppBar {
        id: bar
        anchors.top: parent.top
        width: parent.width
        title: "freeTrialCourses"
        centerTitle: true
    }

    LoadingAnimation {
        objectName: "coursesLoading"
        anchors.centerIn: body
        visible: DHomeController.isLoading
    }

    CourseGrid {
        id: body
        objectName: "courseGrid"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !DHomeController.isLoading
        cards: SharedCoursesController.freeCourses
    }

    ListNotice {
        objectName: "coursesNotice"
        anchors.centerIn: body
        visible: !DHomeController.isLoading && body.count === 0
        message: SharedCoursesController.freeCoursesFailed ? "listLoadFailed" : "noFreeCourses"
        actionLabel: SharedCoursesController.freeCoursesFailed ? "retry" : ""
        onAction: SharedCoursesController.retryFreeCourses()
    }

    Component.onCompleted: SharedCoursesController.loadFreeCoursesIfEmpty()
}

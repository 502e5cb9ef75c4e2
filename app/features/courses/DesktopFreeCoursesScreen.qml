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

    CourseSearchField {
        id: search
        objectName: "courseSearch"
        anchors.top: bar.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 2 * Design.w(48), 480)
        cards: SharedCoursesController.freeCourses
    }

    LoadingAnimation {
        objectName: "coursesLoading"
        anchors.centerIn: body
        visible: DHomeController.isLoading
    }

    CourseGrid {
        id: body
        objectName: "courseGrid"
        anchors.top: search.visible ? search.bottom : bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !DHomeController.isLoading
        cards: SharedCoursesController.freeCourses
    }

    ListNotice {
        objectName: "coursesNotice"
        anchors.centerIn: body
        visible: !DHomeController.isLoading && body.count === 0
        // Courses there are, but none holds what is searched for.
        readonly property bool noMatch: body.cards.total > 0
        message: noMatch ? "noCourseMatches" : SharedCoursesController.freeCoursesFailed ? "listLoadFailed" : "noFreeCourses"
        actionLabel: !noMatch && SharedCoursesController.freeCoursesFailed ? "retry" : ""
        onAction: SharedCoursesController.retryFreeCourses()
    }

    Component.onCompleted: SharedCoursesController.loadFreeCoursesIfEmpty()
}

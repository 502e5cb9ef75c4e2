import QtQuick
import Merdiva
import Merdiva.Design

// The signed-in user's purchased courses as a grid of cards.
AppScreen {
    id: screen
    objectName: "desktopCourseScreen"

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    CustomAppBar {
        id: bar
        anchors.top: parent.top
        width: parent.width
        title: "myCourses"
        centerTitle: true
    }

    CourseSearchField {
        id: search
        objectName: "courseSearch"
        anchors.top: bar.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 2 * Design.w(48), 480)
        cards: DHomeController.purchasedCourses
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
        cards: DHomeController.purchasedCourses
    }

    // Nothing to show: the fetch failed (try again), or there is no purchase
    // yet (the free courses are a way on).
    ListNotice {
        objectName: "coursesNotice"
        anchors.centerIn: body
        visible: !DHomeController.isLoading && body.count === 0
        // Courses there are, but none holds what is searched for.
        readonly property bool noMatch: body.cards.total > 0
        message: noMatch ? "noCourseMatches" : DHomeController.purchasesFailed ? "listLoadFailed" : "noPurchasedCourses"
        actionLabel: noMatch ? "" : DHomeController.purchasesFailed ? "retry" : "browseFreeCourses"
        onAction: DHomeController.purchasesFailed ? DHomeController.retryPurchasedCourses() : DNavController.openFreeCourses()
    }

    onVisibleChanged: if (visible) DHomeController.refreshStudyRecords()
    Component.onCompleted: {
        DHomeController.loadPurchasedCoursesIfEmpty()
        DHomeController.refreshStudyRecords()
    }
}

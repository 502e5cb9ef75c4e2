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
        cards: DHomeController.purchasedCourses
    }

    // Nothing to show: the fetch failed (try again), or there is no purchase
    // yet (the free courses are a way on).
    ListNotice {
        objectName: "coursesNotice"
        anchors.centerIn: body
        visible: !DHomeController.isLoading && body.count === 0
        message: DHomeController.purchasesFailed ? "listLoadFailed" : "noPurchasedCourses"
        actionLabel: DHomeController.purchasesFailed ? "retry" : "browseFreeCourses"
        onAction: DHomeController.purchasesFailed ? DHomeController.retryPurchasedCourses() : DNavController.openFreeCourses()
    }

    Component.onCompleted: DHomeController.loadPurchasedCoursesIfEmpty()
}

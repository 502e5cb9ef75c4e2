import QtQuick
import QtQuick.Controls.Basic
import Merdiva
import Merdiva.Design

// The downloaded courses, for studying without a network: each with its
// title and how many of its lessons are on this machine.
AppScreen {
    id: screen
    objectName: "offlineStudyScreen"

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    CustomAppBar {
        id: bar
        anchors.top: parent.top
        width: parent.width
        title: "downloadedLessonsTitle"
        centerTitle: true
        // Begun from the sign-in screen, back is the sign-in screen.
        Component.onCompleted: bar.onBack = function () { OfflineStudy.back() }
    }

    CustomTextWidget {
        id: note
        objectName: "offlineStudyNote"
        anchors.top: bar.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 2 * Design.w(48), 560)
        label: "offlineStudyNote"
        translate: true
        fontSize: 4
        maxLines: 3
        horizontalAlignment: Text.AlignHCenter
        color: "#8A000000"
    }

    ListView {
        id: list
        objectName: "offlineCourseList"
        anchors.top: note.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 2 * Design.w(48), 560)
        spacing: 12
        clip: true
        focus: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        model: OfflineStudy.courses
        ScrollBar.vertical: AppScrollBar {}

        delegate: Rectangle {
            id: card
            required property var modelData
            required property int index
            objectName: "offlineCourse" + index
            width: ListView.view.width
            height: texts.implicitHeight + 2 * 14
            radius: 12
            color: tap.pressed ? "#F2F4F8" : "white"
            border.width: 1
            border.color: card.ListView.isCurrentItem && card.ListView.view.activeFocus ? "#424242" : "#1F000000"
            Accessible.role: Accessible.Button
            Accessible.name: card.modelData.title
            signal clicked()
            onClicked: OfflineStudy.openCourse(card.modelData.courseId)

            Column {
                id: texts
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 4
                CustomTextWidget {
                    width: parent.width
                    label: card.modelData.title
                    fontSize: 5
                    fontWeight: 600
                    maxLines: 2
                    color: Theme.primary
                }
                CustomTextWidget {
                    objectName: "downloadedCount"
                    width: parent.width
                    label: Tr.t("lessonsDownloadedCount").arg(card.modelData.lessons)
                    fontSize: 3.5
                    color: "#8A000000"
                }
            }
            TapHandler {
                id: tap
                onTapped: card.clicked()
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
        Keys.onReturnPressed: if (currentIndex >= 0) OfflineStudy.openCourse(OfflineStudy.courses[currentIndex].courseId)
    }

    ListNotice {
        objectName: "offlineStudyEmpty"
        anchors.centerIn: list
        visible: list.count === 0
        message: "noDownloadedCourses"
    }
}

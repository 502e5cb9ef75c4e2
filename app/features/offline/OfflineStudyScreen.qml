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
        onBack: function () { OfflineStudy.back() }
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

        delegate: CustomButton {
            required property var modelData
            required property int index
            objectName: "offlineCourse" + index
            width: ListView.view.width
            buttonHeight: 72
            radius: 12
            backgroundColor: "white"
            borderColor: ListView.isCurrentItem && list.activeFocus ? "#424242" : "#1F000000"
            Accessible.name: modelData.title
            content: Column {
                spacing: 4
                CustomTextWidget {
                    width: parent.width
                    label: modelData.title
                    fontSize: 5
                    fontWeight: 600
                    maxLines: 1
                    color: Theme.primary
                }
                CustomTextWidget {
                    objectName: "downloadedCount"
                    width: parent.width
                    label: Tr.t("lessonsDownloadedCount").arg(modelData.lessons)
                    fontSize: 3.5
                    color: "#8A000000"
                }
            }
            onClicked: OfflineStudy.openCourse(modelData.courseId)
        }
        Keys.onReturnPressed: if (currentItem) currentItem.clicked()
    }

    ListNotice {
        objectName: "offlineStudyEmpty"
        anchors.centerIn: list
        visible: list.count === 0
        message: "noDownloadedCourses"
    }
}

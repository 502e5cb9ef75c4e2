import QtQuick
import Merdiva
import Merdiva.Design

// The student's downloads, grouped by course with each course's space on
// disk: progress, pause, resume, cancel, delete, the failure with "Retry",
// and "Open" for a kept PDF; above them the quality new downloads take. Tab
// and the arrows move through the list; the buttons take Return and Space.
AppScreen {
    id: screen
    objectName: "downloadsPage"

    required property DownloadsPageController page

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    CustomAppBar {
        id: bar
        anchors.top: parent.top
        width: parent.width
        title: "downloads"
        centerTitle: true
    }

    CustomTextWidget {
        id: used
        objectName: "downloadsSpaceUsed"
        anchors.top: bar.bottom
        anchors.left: list.left
        anchors.topMargin: 12
        visible: list.count > 0
        label: screen.page.usedText
        fontSize: 4.5
        color: "#99000000"
    }

    // The quality of the downloads started from now on: one choice, filled.
    Row {
        id: quality
        objectName: "downloadQuality"
        anchors.top: used.visible ? used.bottom : bar.bottom
        anchors.left: list.left
        anchors.topMargin: 8
        spacing: 8
        Accessible.role: Accessible.Grouping
        Accessible.name: Tr.t("downloadQuality")

        CustomTextWidget {
            anchors.verticalCenter: parent.verticalCenter
            label: Tr.t("downloadQuality")
            fontSize: 4.5
            fontWeight: Font.Medium
            color: "#DD000000"
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: choices.implicitWidth + 4
            implicitHeight: choices.implicitHeight + 4
            radius: height / 2
            color: "transparent"
            border.width: 1
            border.color: Theme.primary

            Row {
                id: choices
                anchors.centerIn: parent
                Repeater {
                    model: screen.page.qualities
                    ActivatableButton {
                        id: choice
                        required property int index
                        required property string modelData
                        readonly property bool current: screen.page.quality === index

                        objectName: "quality_" + modelData
                        Accessible.name: modelData
                        Accessible.checkable: true
                        Accessible.checked: current
                        focusRadius: height / 2
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 3
                        bottomPadding: 3
                        onClicked: screen.page.quality = index

                        background: Rectangle {
                            radius: height / 2
                            color: choice.current ? Theme.primary
                                 : choice.hovered ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12) : "transparent"
                        }
                        contentItem: CustomTextWidget {
                            label: choice.modelData
                            fontSize: 4
                            color: choice.current ? "white" : Theme.primary
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }
        CustomTextWidget {
            objectName: "downloadQualityNote"
            anchors.verticalCenter: parent.verticalCenter
            label: Tr.t("downloadQualityNote")
            fontSize: 4
            color: "#99000000"
        }
    }

    component RowButton: CustomButton {
        buttonHeight: 34
        fontSize: 4
        leftPadding: 12
        rightPadding: 12
    }

    ListView {
        id: list
        objectName: "downloadsList"
        anchors.top: quality.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 8
        width: Math.min(parent.width - 48, 820)
        clip: true
        spacing: 8
        focus: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        model: screen.page.list
        boundsBehavior: Flickable.StopAtBounds

        delegate: Column {
            id: row
            required property int index
            required property string url
            required property bool firstInCourse
            required property string courseTitle
            required property string courseSize
            required property string kind
            required property string lessonTitle
            required property string downloadState
            required property real progress
            required property string progressText
            required property string error
            required property string size
            required property int variantHeight

            objectName: "download_" + index
            width: ListView.view.width
            spacing: 8

            // The course's heading above its first download, with its space on disk.
            Item {
                visible: row.firstInCourse
                width: parent.width
                height: 36
                CustomTextWidget {
                    objectName: "downloadsCourse"
                    anchors.left: parent.left
                    anchors.right: courseSize.left
                    anchors.rightMargin: 12
                    anchors.bottom: parent.bottom
                    label: row.courseTitle
                    fontSize: 5
                    fontWeight: Font.Bold
                    elide: Text.ElideRight
                    color: "#DD000000"
                }
                CustomTextWidget {
                    id: courseSize
                    objectName: "downloadsCourseSize"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    label: row.courseSize
                    fontSize: 4
                    color: "#99000000"
                }
            }

            Rectangle {
                width: parent.width
                implicitHeight: content.implicitHeight + 24
                radius: 12
                color: Theme.background
                border.width: row.ListView.isCurrentItem && row.ListView.view.activeFocus ? 2 : 0
                border.color: Theme.primary

                Column {
                    id: content
                    anchors.left: parent.left
                    anchors.right: buttons.left
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 16
                    anchors.rightMargin: 12
                    spacing: 6

                    Row {
                        spacing: 8
                        width: parent.width
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.kind === "pdf" ? "picture_as_pdf" : "play_arrow"
                            color: Theme.primary
                            size: 20
                        }
                        CustomTextWidget {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 28
                            label: row.lessonTitle
                            fontSize: 4.5
                            fontWeight: Font.Medium
                            elide: Text.ElideRight
                            color: "#DD000000"
                        }
                    }
                    Rectangle {
                        objectName: "downloadProgress"
                        visible: row.downloadState !== "done" && row.downloadState !== "failed"
                        width: parent.width
                        height: 6
                        radius: 3
                        color: "#1F000000"
                        Rectangle {
                            anchors.left: parent.left
                            width: parent.width * Math.max(0, row.progress)
                            height: parent.height
                            radius: 3
                            color: Theme.primary
                        }
                    }
                    CustomTextWidget {
                        objectName: "downloadLine"
                        width: parent.width
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        // A failure's reason is a sentence: two lines for it.
                        maxLines: row.downloadState === "failed" ? 2 : 1
                        fontSize: 4
                        color: row.downloadState === "failed" ? "#B3261E" : "#99000000"
                        label: row.downloadState === "failed" ? Tr.t("downloadFailed") + " " + row.error
                             : row.downloadState === "waiting" ? Tr.t("downloadWaiting")
                             : row.downloadState === "paused" ? Tr.t("downloadPaused") + (row.progressText !== "" ? " · " + row.progressText : "")
                             : row.downloadState === "done" ? Tr.t("downloadDone") + " · " + row.size
                                                      + (row.variantHeight > 0 ? " · " + row.variantHeight + "p" : "")
                             : row.progressText || Tr.t("downloadStarting")
                    }
                }

                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    RowButton {
                        objectName: "pauseButton"
                        visible: row.downloadState === "running" || row.downloadState === "waiting"
                        text: "pauseDownload"
                        onClicked: row.ListView.view.model.pause(row.url)
                    }
                    RowButton {
                        objectName: "resumeButton"
                        visible: row.downloadState === "paused"
                        text: "resumeDownload"
                        onClicked: row.ListView.view.model.resume(row.url)
                    }
                    RowButton {
                        objectName: "retryButton"
                        visible: row.downloadState === "failed"
                        text: "retryDownload"
                        onClicked: row.ListView.view.model.retry(row.url)
                    }
                    RowButton {
                        objectName: "openButton"
                        visible: row.downloadState === "done" && row.kind === "pdf"
                        text: "pdfOpen"
                        onClicked: row.ListView.view.model.open(row.url)
                    }
                    RowButton {
                        objectName: "cancelButton"
                        visible: row.downloadState !== "done"
                        text: "cancelDownload"
                        backgroundColor: "white"
                        borderColor: Theme.primary
                        textColor: Theme.primary
                        onClicked: row.ListView.view.model.cancel(row.url)
                    }
                    RowButton {
                        objectName: "deleteButton"
                        visible: row.downloadState === "done"
                        text: "deleteDownload"
                        backgroundColor: "white"
                        borderColor: Theme.primary
                        textColor: Theme.primary
                        onClicked: row.ListView.view.model.remove(row.url)
                    }
                }
            }
        }
    }

    ListNotice {
        objectName: "downloadsEmpty"
        anchors.centerIn: list
        visible: list.count === 0
        message: "downloadsEmpty"
    }
}

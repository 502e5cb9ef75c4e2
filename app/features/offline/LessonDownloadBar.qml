import QtQuick
import Merdiva
import Merdiva.Design

// The shown lesson's download: a button to start it, its progress with pause,
// resume and cancel, its failure with retry, or the kept copy with delete.
Rectangle {
    id: bar

    property alias videoUrl: download.videoUrl
    property alias lesson: download.lesson
    readonly property LessonDownloadState download: LessonDownloadState { id: download }

    visible: download.available
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 12
    radius: 8
    color: Qt.rgba(0, 0, 0, 0.72)

    component BarButton: CustomButton {
        buttonHeight: 32
        fontSize: 4
        leftPadding: 12
        rightPadding: 12
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        BarButton {
            objectName: "downloadLessonButton"
            visible: download.state === "none"
            text: "downloadLesson"
            onClicked: download.download()
        }

        Column {
            visible: download.state === "running" || download.state === "paused" || download.state === "failed"
                     || download.state === "waiting"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: "downloadStatusText"
                color: download.state === "failed" ? "#FFB4A9" : "white"
                font.pixelSize: 13
                width: Math.min(implicitWidth, 360)
                elide: Text.ElideRight
                // A failure's reason is a sentence: two lines for it.
                wrapMode: download.state === "failed" ? Text.Wrap : Text.NoWrap
                maximumLineCount: 2
                textFormat: Text.PlainText
                text: download.state === "failed" ? Tr.t("downloadFailed") + " " + download.error
                    : download.state === "paused" ? Tr.t("downloadPaused") + " · " + download.progressText
                    : download.state === "waiting" ? Tr.t("downloadWaiting")
                    : download.progressText || Tr.t("downloadStarting")
            }
            Rectangle {
                objectName: "downloadProgressBar"
                visible: download.state !== "failed"
                width: 220
                height: 4
                radius: 2
                color: "#55FFFFFF"
                Rectangle {
                    width: parent.width * Math.max(0, download.progress)
                    height: parent.height
                    radius: 2
                    color: Theme.primary
                    // Anchored, so it grows from the start side in either direction.
                    anchors.left: parent.left
                }
            }
        }

        BarButton {
            objectName: "pauseDownloadButton"
            visible: download.state === "running" || download.state === "waiting"
            text: "pauseDownload"
            onClicked: download.pause()
        }
        BarButton {
            objectName: "resumeDownloadButton"
            visible: download.state === "paused" || download.state === "failed"
            text: download.state === "failed" ? "retryDownload" : "resumeDownload"
            onClicked: download.resume()
        }
        BarButton {
            objectName: "cancelDownloadButton"
            visible: download.state === "running" || download.state === "paused" || download.state === "failed"
                     || download.state === "waiting"
            text: "cancelDownload"
            backgroundColor: "#66FFFFFF"
            onClicked: download.cancel()
        }

        Text {
            objectName: "downloadedText"
            visible: download.state === "done"
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            font.pixelSize: 13
            text: Tr.t("lessonDownloaded")
        }
        BarButton {
            objectName: "deleteDownloadButton"
            visible: download.state === "done"
            text: "deleteDownload"
            backgroundColor: "#66FFFFFF"
            onClicked: download.remove()
        }
    }
}

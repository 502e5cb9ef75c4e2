import QtQuick
import Merdiva
import Merdiva.Design

// How much of a course is read: "7 of 20 lessons" over a thin bar. Shows
// nothing while the figures are unknown (negative) or there is nothing to read.
Column {
    id: progress

    property int read: -1
    property int total: -1
    property color textColor: "#DD000000"
    property color barColor: Theme.primary
    property color trackColor: Qt.rgba(barColor.r, barColor.g, barColor.b, 0.2)

    visible: total > 0 && read >= 0
    spacing: 4
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label.text

    Text {
        id: label
        objectName: "readProgressText"
        width: parent.width
        text: Tr.t("lessonsReadOf").arg(progress.read).arg(progress.total)
        color: progress.textColor
        font.family: "Cairo"
        font.pixelSize: 12
        elide: Text.ElideRight
    }
    Rectangle {
        width: parent.width
        height: 4
        radius: 2
        color: progress.trackColor
        Rectangle {
            // From the start side.
            anchors.left: parent.left
            height: parent.height
            radius: parent.radius
            width: progress.total > 0 ? parent.width * Math.min(1, progress.read / progress.total) : 0
            color: progress.barColor
        }
    }
}

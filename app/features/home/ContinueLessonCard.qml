import QtQuick
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// The lesson the student studied last, to go on with in one click or Return:
// its course, its title and how far in. Not shown before any lesson.
ActivatableItem {
    id: card

    property var lesson: ({})
    readonly property bool hasLesson: (lesson.lessonTitle ?? "") !== "" || (lesson.courseTitle ?? "") !== ""

    visible: hasLesson
    implicitHeight: hasLesson ? row.implicitHeight + 32 : 0
    Accessible.name: Tr.t("continueWhereYouLeftOff") + ": " + (lesson.lessonTitle ?? "") + ", " + (lesson.place ?? "")
    focusTarget: surface
    focusRadius: surface.radius

    ElevationShadow {
        anchors.fill: surface
        elevation: card.hovered ? 6 : 2
        radius: surface.radius
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: Design.r(10)
        color: "white"

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 16

            Rectangle {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                radius: 24
                color: Theme.primary
                AppIcon {
                    anchors.centerIn: parent
                    name: "play_arrow"
                    color: "white"
                    size: 28
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: Tr.t("continueWhereYouLeftOff")
                    color: "#8A000000"
                    font.family: "Cairo"
                    font.pixelSize: 13
                }
                Text {
                    objectName: "continueLessonTitle"
                    Layout.fillWidth: true
                    // Titles are the server's: text, never markup.
                    textFormat: Text.PlainText
                    // At the start side whatever the title's own direction.
                    horizontalAlignment: Text.AlignLeft
                    text: card.lesson.lessonTitle ?? ""
                    color: Theme.primary
                    font.family: "Cairo"
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "continueCourseTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    text: card.lesson.courseTitle ?? ""
                    color: "#DD000000"
                    font.family: "Cairo"
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
            }
            Text {
                objectName: "continueLessonPlace"
                // A clock reads left to right in either language.
                textFormat: Text.PlainText
                text: "\u2066" + (card.lesson.place ?? "") + "\u2069"
                color: "#DD000000"
                font.family: "Cairo"
                font.pixelSize: 15
            }
        }
    }
}

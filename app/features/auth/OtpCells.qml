import QtQuick
import Merdiva
import Merdiva.Design

// The one-time-code entry: five cells showing the characters as typed. One
// input holds the whole code, so a pasted code fills every cell at once.
Item {
    id: cells

    property alias text: input.text
    property alias input: input
    readonly property int length: 5

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Design.w(4)
        // The code reads left to right in every language.
        LayoutMirroring.enabled: false

        Repeater {
            model: cells.length
            Rectangle {
                required property int index
                readonly property bool current: cells.input.activeFocus
                                                && index === Math.min(input.text.length, cells.length - 1)
                width: Design.w(16)
                height: width * 1.15
                radius: Design.r(10)
                color: "transparent"
                border.width: 1
                border.color: current ? Theme.primary : "#FF9E9E9E"

                Text {
                    // The theme's largest display style.
                    readonly property var style: Theme.textStyle(false, "displayLarge", Design.isTablet)
                    anchors.centerIn: parent
                    text: cells.text.length > parent.index ? cells.text.charAt(parent.index) : ""
                    textFormat: Text.PlainText
                    font.family: style.family !== "" ? style.family : "Cairo"
                    font.pixelSize: Design.sp(style.size)
                    font.weight: style.weight
                    color: style.color
                }
            }
        }
    }

    // Invisible, over the cells: it takes the keys, the paste and the clicks.
    TextInput {
        id: input
        objectName: "otpInput"
        Accessible.role: Accessible.EditableText
        Accessible.name: Tr.t("checkCode")
        anchors.fill: row
        maximumLength: cells.length
        inputMethodHints: Qt.ImhPreferNumbers | Qt.ImhNoPredictiveText
        color: "transparent"
        selectionColor: "transparent"
        selectedTextColor: "transparent"
        cursorDelegate: Item {}
        font.pixelSize: 1
    }
}

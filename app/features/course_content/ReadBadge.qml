import QtQuick
import Merdiva
import Merdiva.Design

// The read mark of a lesson: "lessonRead" in the primary colour or
// "lessonUnread" in grey; a click or Return/Space flips it. Its changes
// animate over 200 ms.
Rectangle {
    id: badge

    property bool isRead
    property string lessonTitle
    signal toggled()

    readonly property color tint: isRead ? Theme.primary : "#9E9E9E"
    readonly property string label: isRead ? "lessonRead" : "lessonUnread"

    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 8
    radius: height / 2
    color: isRead ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15)
                  : Qt.rgba(0.62, 0.62, 0.62, 0.12)
    border.width: activeFocus ? 2 : 1
    border.color: isRead ? Theme.primary : (activeFocus ? "#757575" : "#E0E0E0")

    Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    Behavior on border.color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    Behavior on implicitWidth { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: isRead
    Accessible.name: lessonTitle + " — " + Tr.t(label)
    Accessible.onPressAction: badge.toggled()
    Keys.onReturnPressed: badge.toggled()
    Keys.onEnterPressed: badge.toggled()
    Keys.onSpacePressed: badge.toggled()

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: badge.isRead ? "check_circle_filled" : "radio_button_unchecked"
            color: badge.tint
            size: 14
        }
        CustomTextWidget {
            objectName: "readBadgeLabel"
            anchors.verticalCenter: parent.verticalCenter
            label: badge.label
            translate: true
            fontSize: 3.2
            fontWeight: 600
            color: badge.tint
            Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: badge.toggled()
    }
}

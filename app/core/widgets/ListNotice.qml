import QtQuick
import Merdiva
import Merdiva.Design

// What an empty or failed list shows in its place: a line of text and, when
// it has one, the way on (try again, another page). Texts are translation keys.
Column {
    id: notice

    property string message
    property string actionLabel
    signal action()

    spacing: Design.h(16)
    width: Math.min(parent ? parent.width * 0.9 : Design.w(180), Design.w(180))

    CustomTextWidget {
        objectName: notice.objectName + "Text"
        width: parent.width
        label: notice.message
        translate: true
        fontSize: 6
        fontWeight: Font.Medium
        maxLines: 5
        horizontalAlignment: Text.AlignHCenter
        color: "#DD000000"
    }
    CustomButton {
        objectName: notice.objectName + "Action"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: notice.actionLabel !== ""
        width: Math.min(parent.width, Design.w(90))
        buttonHeight: 44
        fontSize: 5.5
        text: notice.actionLabel
        onClicked: notice.action()
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Tells the person why the program cannot start; closing it ends the program.
ApplicationWindow {
    id: window

    required property string heading
    required property string message

    title: window.heading
    width: 560
    height: content.implicitHeight + 48
    visible: true

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: window.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Button {
            Layout.alignment: Qt.AlignRight
            text: "OK"
            focus: true
            onClicked: window.close()
            Keys.onReturnPressed: window.close()
            Keys.onEscapePressed: window.close()
        }
    }
}

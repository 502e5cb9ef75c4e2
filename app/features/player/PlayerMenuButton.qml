import QtQuick
import QtQml.Models
import QtQuick.Controls.Basic
import Merdiva

// A rounded dark translucent button with a white icon and label that opens a
// dark menu of choices, the current one marked with a blue check.
Item {
    id: control

    property string iconName
    property string label
    property string toolTip
    // Texts of the choices, in menu order, and the index of the current one.
    property var choices: []
    property int currentIndex: -1
    readonly property alias menuOpen: menu.opened
    signal chosen(int index)

    function open() {
        menu.open()
    }

    implicitWidth: box.implicitWidth
    implicitHeight: 36

    // A Tab stop that the activation keys open on the current choice, which
    // the arrow keys then move and the activation keys choose.
    activeFocusOnTab: true
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: control.toolTip + " " + control.label
    Accessible.focusable: true
    Accessible.onPressAction: control.open()
    Keys.onPressed: (event) => ControlKeys.handle(event, () => {
        menu.fromKeyboard = true
        control.open()
    })

    FocusMark {
        shown: control.activeFocus
        targetRadius: box.radius
    }

    Rectangle {
        id: box
        anchors.fill: parent
        implicitWidth: content.implicitWidth + 20
        radius: 8
        color: Qt.rgba(0, 0, 0, mouse.containsMouse ? 0.75 : 0.6)

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 4
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                color: "white"
                size: 20
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.label
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: menu.opened ? menu.close() : menu.open()
    }

    ToolTip.visible: mouse.containsMouse && !menu.opened
    ToolTip.text: control.toolTip
    ToolTip.delay: 500

    Menu {
        id: menu
        objectName: control.objectName + "Menu"
        y: -implicitHeight - 4
        x: control.width - width
        width: 120
        property bool fromKeyboard: false
        onOpened: if (fromKeyboard) currentIndex = control.currentIndex
        onClosed: fromKeyboard = false
        background: Rectangle {
            color: "#212121"
            radius: 6
        }
        Instantiator {
            model: control.choices
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
            delegate: MenuItem {
                id: entry
                required property int index
                required property var modelData
                objectName: control.objectName + "Choice" + index
                readonly property bool isCurrent: index === control.currentIndex
                height: 36
                onTriggered: control.chosen(index)
                background: Rectangle {
                    color: entry.highlighted ? "#424242" : "transparent"
                }
                FocusMark {
                    shown: entry.activeFocus && (entry.visualFocus || menu.fromKeyboard)
                    anchors.margins: 2
                    radius: 2
                }
                Keys.onPressed: (event) => ControlKeys.handle(event, () => entry.triggered())
                contentItem: Row {
                    spacing: 8
                    leftPadding: 8
                    Item {
                        width: 20
                        height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        AppIcon {
                            objectName: "checkMark"
                            visible: entry.isCurrent
                            name: "check"
                            color: "#2196F3"
                            size: 20
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 14
                    }
                }
            }
        }
    }
}

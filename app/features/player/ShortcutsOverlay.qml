import QtQuick
import QtQuick.Window
import Merdiva
import Merdiva.Design

// Every key of the course screen with what it does, in the interface
// language, over the whole window (full screen too). Escape, "?", F1 or a
// click beside the card closes it; the keyboard goes back where it was.
FocusScope {
    id: overlay
    objectName: "shortcutsOverlay"

    // Re-read when the language changes.
    readonly property var sections: Translations.locale.length >= 0 ? KeyboardShortcuts.sections() : []
    property Item returnFocusTo: null

    function open() {
        returnFocusTo = Window.activeFocusItem
        visible = true
        forceActiveFocus()
    }
    function close() {
        visible = false
        if (returnFocusTo)
            returnFocusTo.forceActiveFocus()
        returnFocusTo = null
    }
    function toggle() {
        if (visible)
            close()
        else
            open()
    }

    visible: false
    z: 2000
    // Over the window's content, outside the root that mirrors the screens.
    LayoutMirroring.enabled: Translations.locale === "ar"
    LayoutMirroring.childrenInherit: true

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || KeyboardShortcuts.showsShortcuts(event.key))
            overlay.close()
        // Nothing behind the overlay reacts while it is open.
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: overlay.close()
        }
    }

    Rectangle {
        id: card
        objectName: "shortcutsCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)
        height: Math.min(parent.height - 48, content.implicitHeight + 48)
        radius: 16
        color: "white"
        clip: true
        Accessible.role: Accessible.Dialog
        Accessible.name: Tr.t("shortcutsTitle")

        // A click on the card stays on it.
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            anchors.top: parent.top
            anchors.topMargin: 24
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 64
            spacing: 14

            CustomTextWidget {
                objectName: "shortcutsTitle"
                width: parent.width
                label: "shortcutsTitle"
                translate: true
                font.pixelSize: 20
                font.weight: Font.Bold
                color: Theme.primary
            }

            Repeater {
                model: overlay.sections

                Column {
                    id: section
                    required property var modelData
                    width: content.width
                    spacing: 6

                    CustomTextWidget {
                        width: parent.width
                        label: section.modelData.title
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: "#DD000000"
                    }

                    Repeater {
                        model: section.modelData.rows

                        Row {
                            id: row
                            objectName: "shortcutRow"
                            required property var modelData
                            spacing: 16
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.keys.join(" ") + " — " + modelData.text

                            // The keys, one cap each, in a column of one width.
                            Row {
                                width: 150
                                spacing: 4
                                anchors.verticalCenter: parent.verticalCenter
                                Repeater {
                                    model: row.modelData.keys
                                    Rectangle {
                                        required property string modelData
                                        width: Math.max(28, keyText.implicitWidth + 14)
                                        height: 26
                                        radius: 5
                                        color: "#F5F5F5"
                                        border.color: "#BDBDBD"
                                        border.width: 1
                                        Text {
                                            id: keyText
                                            objectName: "shortcutKey"
                                            anchors.centerIn: parent
                                            text: parent.modelData
                                            font.pixelSize: 13
                                            font.weight: Font.DemiBold
                                            color: "#212121"
                                        }
                                    }
                                }
                            }
                            CustomTextWidget {
                                objectName: "shortcutText"
                                anchors.verticalCenter: parent.verticalCenter
                                width: content.width - 150 - row.spacing
                                label: row.modelData.text
                                font.pixelSize: 14
                                color: "#DD000000"
                            }
                        }
                    }
                }
            }

            CustomTextWidget {
                width: parent.width
                label: "shortcutsCloseHint"
                translate: true
                font.pixelSize: 13
                color: "#8A000000"
            }
        }
    }
}

import QtQuick
import Merdiva
import Merdiva.Design

// The language switch: every language side by side, each named in itself, the
// one in use filled. A choice applies at once (texts and direction) and is
// kept for the next start.
Rectangle {
    id: languageSwitch
    objectName: "languageSwitch"

    property color tint: Theme.primary

    implicitWidth: options.implicitWidth + 4
    implicitHeight: options.implicitHeight + 4
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: tint
    Accessible.role: Accessible.Grouping
    Accessible.name: Tr.t("language")

    Row {
        id: options
        anchors.centerIn: parent

        Repeater {
            model: Translations.languages

            ActivatableButton {
                id: option
                required property var modelData
                readonly property bool current: Translations.locale === modelData.code

                objectName: "language_" + modelData.code
                Accessible.name: modelData.name
                Accessible.checkable: true
                Accessible.checked: current
                focusRadius: height / 2
                leftPadding: 14
                rightPadding: 14
                topPadding: 3
                bottomPadding: 3
                onClicked: Translations.setLocale(modelData.code)

                background: Rectangle {
                    radius: height / 2
                    color: option.current ? languageSwitch.tint
                         : option.hovered ? Qt.rgba(languageSwitch.tint.r, languageSwitch.tint.g, languageSwitch.tint.b, 0.12) : "transparent"
                    Behavior on color { ColorAnimation { duration: 150 } }
                }
                contentItem: CustomTextWidget {
                    objectName: "languageName"
                    label: option.modelData.name
                    textThemeStyle: "labelSmall"
                    color: option.current ? "white" : languageSwitch.tint
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}

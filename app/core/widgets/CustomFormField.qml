import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// The text input of the forms: an outlined field with a translated hint and,
// under it, the message of `validate` once the user has edited the text (or
// once validateNow() has run).
ColumnLayout {
    id: field

    property alias text: input.text
    property alias input: input
    property string hint
    // What a screen reader calls the field: the hint unless given.
    property string accessibleName: Tr.t(hint)
    property bool obscureText: false
    property int maxLength: 32767
    property bool digitsOnly: false
    property var inputFilter: null // a validator; replaces digitsOnly when given
    // function (text) -> null when valid, else the message (a key or a text;
    // "" shows the error outline with no text)
    property var validate: null
    property string prefixIcon
    property Component suffix
    property real radius: 10
    property real horizontalInset: 10
    property real verticalInset: Design.isTablet ? Design.h(20) : 0
    property real textPixelSize: Design.isTablet ? Design.sp(10) : 14
    property bool filled: false
    property color fillColor: "transparent"
    property bool edited: false
    readonly property var validation: edited && validate ? validate(input.text) : null
    readonly property bool hasError: validation !== null && validation !== undefined
    readonly property string errorMessage: hasError ? String(validation) : ""

    // Validates as a form's submit does: the message shows from now on.
    // True when the text is valid.
    function validateNow() {
        edited = true
        return !hasError
    }

    signal changed(string text)
    signal submitted(string text)

    spacing: 4

    TextField {
        id: input
        Layout.fillWidth: true
        echoMode: field.obscureText ? TextInput.Password : TextInput.Normal
        maximumLength: field.maxLength
        validator: field.inputFilter
        placeholderText: Tr.t(field.hint)
        Accessible.name: field.accessibleName
        // Read by LabelledFieldAccessible: a password field has no other name.
        readonly property string accessibleLabel: field.accessibleName
        placeholderTextColor: "#FF9E9E9E"
        color: "#DD000000"
        font.family: "Cairo"
        font.pixelSize: field.textPixelSize
        // Padding is not mirrored by itself: the prefix is at the start side,
        // the suffix at the end side.
        readonly property real startSpace: prefix.visible ? prefix.size + 8 : 0
        readonly property real endSpace: field.suffix ? suffixLoader.implicitWidth + 8 : 0
        leftPadding: field.horizontalInset + (LayoutMirroring.enabled ? endSpace : startSpace)
        rightPadding: field.horizontalInset + (LayoutMirroring.enabled ? startSpace : endSpace)
        horizontalAlignment: TextInput.AlignLeft // the start side
        topPadding: Math.max(field.verticalInset, 12)
        bottomPadding: Math.max(field.verticalInset, 12)
        selectByMouse: true

        background: Rectangle {
            radius: field.radius
            color: field.filled ? field.fillColor : "transparent"
            border.width: 1
            border.color: input.activeFocus ? "#FF1F1F1F"
                        : field.hasError ? "#FFC94127" : "#FFCBD5E1"
        }

        onTextEdited: {
            // Digits only: other characters are dropped, also from a paste,
            // and the digits around them kept.
            if (field.digitsOnly && !field.inputFilter && /[^0-9]/.test(text)) {
                const cursor = text.slice(0, cursorPosition).replace(/[^0-9]/g, "").length
                text = text.replace(/[^0-9]/g, "")
                cursorPosition = cursor
            }
            field.edited = true
            field.changed(text)
        }
        onAccepted: field.submitted(text)

        AppIcon {
            id: prefix
            visible: field.prefixIcon !== ""
            name: field.prefixIcon
            color: "#FF9E9E9E"
            size: 20
            anchors.left: parent.left
            anchors.leftMargin: field.horizontalInset
            anchors.verticalCenter: parent.verticalCenter
        }

        Loader {
            id: suffixLoader
            sourceComponent: field.suffix
            anchors.right: parent.right
            anchors.rightMargin: field.horizontalInset
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    CustomTextWidget {
        Layout.fillWidth: true
        visible: field.errorMessage !== ""
        label: field.errorMessage
        translate: true
        maxLines: 1
        color: "#FFC94127"
        font.pixelSize: 12
    }
}

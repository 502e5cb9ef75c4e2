import QtQuick
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// A form field with its label above it, as the sign-in and reset forms use.
ColumnLayout {
    id: root

    property string label
    property alias text: field.text
    property alias field: field
    property alias input: field.input
    property string hint
    property bool obscureText: false
    property int maxLength: 32767
    property bool digitsOnly: false
    property var inputFilter: null
    property real radius: 10
    property real horizontalInset: 10
    property real verticalInset: Design.isTablet ? Design.h(20) : 0
    property var validate: null
    property bool filled: false
    property color fillColor: Theme.onSurface
    property bool fieldEnabled: true
    property Component suffix
    property string prefixIcon
    // The width of the field box; the label follows the layout.
    property real fieldWidth: 0

    signal changed(string text)
    signal submitted(string text)

    spacing: 0

    CustomTextWidget {
        Layout.fillWidth: true
        label: root.label
        translate: true
        textThemeStyle: "labelSmall"
        font.weight: Font.Medium
        color: Theme.inverseSurface
    }
    Item { implicitHeight: Design.h(5) }
    CustomFormField {
        id: field
        Layout.preferredWidth: root.fieldWidth > 0 ? root.fieldWidth : -1
        Layout.fillWidth: root.fieldWidth <= 0
        hint: root.hint
        accessibleName: Tr.t(root.label)
        obscureText: root.obscureText
        maxLength: root.maxLength
        digitsOnly: root.digitsOnly
        inputFilter: root.inputFilter
        radius: root.radius
        horizontalInset: root.horizontalInset
        verticalInset: root.verticalInset
        validate: root.validate
        filled: root.filled
        fillColor: root.fillColor
        enabled: root.fieldEnabled
        suffix: root.suffix
        prefixIcon: root.prefixIcon
        onChanged: (text) => root.changed(text)
        onSubmitted: (text) => root.submitted(text)
    }
    Item { implicitHeight: Design.h(10) }
}

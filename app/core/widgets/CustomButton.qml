import QtQuick
import Merdiva
import Merdiva.Design

// The filled push button of forms, sheets and the banner. `text` (translated)
// or `content` fills it; a button with no action is given `enabled: false`.
ActivatableButton {
    id: control

    property Component content
    property color backgroundColor: Theme.primary
    property color borderColor: "transparent"
    property color textColor: Theme.onPrimary
    property real fontSize: NaN // design units; the default text style when not given
    property real buttonHeight: 48
    property real radius: 10
    property real elevation: 0

    implicitHeight: Design.isTablet ? Design.h(60) : buttonHeight
    implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, implicitHeight)
    leftPadding: Design.w(16)
    rightPadding: Design.w(16)
    focusRadius: radius
    Accessible.name: Tr.t(text)

    background: Rectangle {
        radius: control.radius
        color: !control.enabled ? Qt.rgba(control.backgroundColor.r, control.backgroundColor.g,
                                          control.backgroundColor.b, 0.38)
             : control.down ? Qt.darker(control.backgroundColor, 1.15)
             : control.hovered ? Qt.lighter(control.backgroundColor, 1.08) : control.backgroundColor
        border.width: control.borderColor.a > 0 ? 1 : 0
        border.color: control.borderColor

        Rectangle {
            // A soft shadow for raised buttons.
            visible: control.elevation > 0
            z: -1
            anchors.fill: parent
            anchors.topMargin: control.elevation / 2
            anchors.bottomMargin: -control.elevation / 2
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.12)
        }
    }

    contentItem: Loader {
        sourceComponent: control.text !== "" ? labelComponent : control.content
    }

    Component {
        id: labelComponent
        CustomTextWidget {
            label: control.text
            translate: true
            color: control.textColor
            fontSize: control.fontSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}

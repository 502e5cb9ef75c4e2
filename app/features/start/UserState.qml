import QtQuick
import Qt5Compat.GraphicalEffects
import Merdiva
import Merdiva.Design

// The start screen: the logo and the product name on the primary colour,
// with one shimmer, while the version and session checks run.
AppScreen {
    id: screen
    objectName: "userState"

    Rectangle {
        anchors.fill: parent
        color: Theme.primary
    }

    Column {
        id: content
        anchors.centerIn: parent
        spacing: Design.h(24)

        Image {
            id: logo
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/assets/images/app_logo.png"
            width: Design.w(145)
            height: width
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }

        CustomTextWidget {
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Merdiva Academy"
            fontSize: 24
            textThemeStyle: "displayLarge"
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
        }
    }

    // One pass of light across the logo and the name.
    LinearGradient {
        id: shimmer
        anchors.fill: content
        source: content
        // From -0.3, where the animation starts.
        property real position
        start: Qt.point(width * position, 0)
        end: Qt.point(width * (position + 0.3), height)
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.55) }
            GradientStop { position: 1.0; color: "transparent" }
        }
        NumberAnimation on position {
            from: -0.3
            to: 1.0
            duration: 900
            easing.type: Easing.InOutQuad
        }
    }

    UserStateController {
        id: states
    }

    Component.onCompleted: states.start()
}

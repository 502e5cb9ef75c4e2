import QtQuick
import Merdiva
import Merdiva.Design

// The start screen: the logo and the product name on the primary colour,
// with one shimmer, while the version and session checks run.
AppScreen {
    id: screen
    objectName: "userState"

    // In the first frame the window's clear colour is the background, so that
    // frame is drawn with one fill and one shader fewer; from then on a
    // rectangle of the same colour, which fades with the screen when it goes.
    Binding {
        target: screen.Window.window
        when: !firstFrame.reached && screen.Window.window !== null
        property: "color"
        value: Theme.primary
    }

    Rectangle {
        objectName: "startBackground"
        anchors.fill: parent
        color: Theme.primary
        visible: firstFrame.reached
    }

    Column {
        id: content
        anchors.centerIn: parent
        spacing: Design.h(24)

        Image {
            id: logo
            objectName: "startLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            // Decoded while the module started.
            source: "image://start/logo"
            // Shown once a session: not kept in the picture cache (1 MB)
            // once the screen is gone.
            cache: false
            width: Design.w(145)
            height: width
            fillMode: Image.PreserveAspectFit
            // Smooth is enough at the sizes shown; generating mipmaps cost the
            // first frame dearly on software OpenGL.
            smooth: true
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

    // The shimmer's band starts wholly before the logo, so the first frame
    // looks the same without it; built after that frame, its effect (and the
    // module behind it) does not hold up the window's first appearance.
    AfterFirstFrame {
        id: firstFrame
    }

    Loader {
        objectName: "startShimmer"
        anchors.fill: content
        active: firstFrame.reached
        source: "StartShimmer.qml"
        onLoaded: item.source = content
    }

    UserStateController {
        id: states
    }

    Component.onCompleted: states.start()
}

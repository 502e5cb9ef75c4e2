import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Merdiva
import Merdiva.Design

// The sign-in screen: the form beside the logo panel, in a card centred on
// the surface colour, with a decorative circle at the top-left corner.
AppScreen {
    id: screen
    objectName: "authScreen"

    required property DAuthController auth

    signal shownAgain()
    Connections {
        target: Navigator
        function onStackChanged() {
            if (Navigator.currentRouteId === screen.routeId)
                screen.shownAgain()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    Rectangle {
        x: -100
        y: -100
        width: 230
        height: 230
        radius: width / 2
        color: Theme.primary
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, switcher.height + Design.h(40))
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}

        // One view per mode; the desktop client has the sign-in mode only.
        Loader {
            id: switcher
            anchors.centerIn: parent
            sourceComponent: screen.auth && screen.auth.authStatus === DAuthController.AuthStatus.login ? card : null
        }
    }

    // This machine holds the stored token's student's downloads: they can be
    // studied without signing in again while there is no network.
    CustomButton {
        objectName: "studyOfflineOffer"
        visible: OfflineStudy.signInOffer
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Design.h(24)
        backgroundColor: Theme.background
        borderColor: Theme.primary
        textColor: Theme.primary
        fontSize: 5
        text: "studyDownloadedLessons"
        onClicked: OfflineStudy.studyFromSignIn()
    }
    Component.onCompleted: OfflineStudy.refresh()
    onShownAgain: OfflineStudy.refresh()

    // At the top right in both directions, clear of the circle at the top
    // left; after the form in the Tab order.
    LanguageSwitch {
        x: parent.width - width - Design.w(8)
        y: Design.h(16)
    }

    Component {
        id: card

        Rectangle {
            readonly property real inset: Design.w(12)
            implicitWidth: body.implicitWidth + 2 * inset
            implicitHeight: body.implicitHeight + 2 * inset
            radius: Design.r(20)
            color: Theme.background

            Row {
                id: body
                anchors.centerIn: parent
                spacing: parent.inset

                DLoginFields {
                    id: fields
                    auth: screen.auth
                    width: implicitWidth + 2 * Design.w(8)
                    Component.onCompleted: Qt.callLater(focusPhone)
                    Connections {
                        target: screen
                        function onShownAgain() { Qt.callLater(fields.focusPhone) }
                    }
                }

                Item {
                    width: ScreenAdapter.width * 0.22
                    height: fields.height

                    DropShadow {
                        anchors.fill: panel
                        source: panel
                        radius: 24
                        samples: 49
                        verticalOffset: 4
                        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.45)
                    }
                    Rectangle {
                        id: panel
                        anchors.fill: parent
                        radius: Design.r(20)
                        color: Theme.primary

                        Image {
                            anchors.centerIn: parent
                            width: Math.min(parent.width, parent.height) * 0.6
                            height: width
                            source: "qrc:/assets/images/app_logo.png"
                            fillMode: Image.PreserveAspectFit
                            smooth: true
                            mipmap: true
                        }
                    }
                }
            }
        }
    }
}

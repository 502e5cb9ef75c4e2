import QtQuick
import QtQuick.Window
import Merdiva
import Merdiva.Design

// One lesson video from its HLS URL: the picture fitted on black, 16:9 of the
// pane's width; our controls with the watermark over them; the speed and
// quality buttons. The content screen keeps it from one lesson to the next:
// a new URL plays on the same engine.
Item {
    id: root
    objectName: "hlsVideoPlayer"

    property string videoUrl
    readonly property alias lesson: playerState
    // The course around the lesson, told by the course screen.
    property bool hasNextLesson: false
    property bool hasPreviousLesson: false
    signal lessonFinished()
    signal nextLessonRequested()
    signal previousLessonRequested()
    signal shortcutsRequested()

    // As wide as the pane, 16:9; a pane that sizes the player itself wins,
    // and the picture fits inside whatever box it gets.
    implicitWidth: parent ? parent.width : 640
    implicitHeight: width * 9 / 16
    width: implicitWidth
    height: implicitHeight

    HlsVideoPlayerState {
        id: playerState
        videoUrl: root.videoUrl
        window: root.Window.window
        hasNextLesson: root.hasNextLesson
        hasPreviousLesson: root.hasPreviousLesson
        onLessonFinished: root.lessonFinished()
        onNextLessonRequested: root.nextLessonRequested()
        onPreviousLessonRequested: root.previousLessonRequested()
        onShortcutsRequested: root.shortcutsRequested()
        onLessonReplaced: watermark.restart()
    }

    // The window's state before full screen, restored after it.
    property int visibilityBeforeFullScreen: Window.Windowed
    Connections {
        target: playerState
        function onFullScreenChanged() {
            const window = root.Window.window
            if (!window)
                return
            // Moved by hand, not bound: a binding on the window would move it
            // again while the window is being destroyed.
            if (playerState.fullScreen) {
                root.visibilityBeforeFullScreen = window.visibility === Window.FullScreen ? Window.Windowed : window.visibility
                stage.parent = window.contentItem
                window.showFullScreen()
            } else {
                stage.parent = root
                window.visibility = root.visibilityBeforeFullScreen
            }
            stage.forceActiveFocus()
        }
    }
    // The player takes the keyboard when it is tapped, tabbed to or made full
    // screen; a lesson started from the lesson list leaves the keyboard there.
    Component.onDestruction: {
        if (playerState.fullScreen && root.Window.window) {
            stage.parent = root
            root.Window.window.visibility = root.visibilityBeforeFullScreen
        }
    }

    // In the pane, or over the whole window in full screen.
    Rectangle {
        id: stage
        objectName: "playerStage"
        anchors.fill: parent
        z: playerState.fullScreen ? 1000 : 0
        color: "black"
        focus: true
        // Video controls read left to right in both languages.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Keys.onPressed: event => {
            if (playerState.handleKey(event.key))
                event.accepted = true
        }
        // Tab goes on from the picture into its controls: from an item that
        // is no Tab stop itself, Qt Quick would start again at the window's
        // first control.
        Keys.onTabPressed: stage.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: stage.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

        // Back: a tap anywhere shows or hides the speed button, no timer.
        TapHandler {
            onTapped: {
                stage.forceActiveFocus()
                playerState._toggleControls()
            }
        }

        Loader {
            id: view
            anchors.fill: parent
            active: root.GraphicsInfo.api !== GraphicsInfo.Unknown
            sourceComponent: root.GraphicsInfo.api === GraphicsInfo.OpenGL ? openGlView : softwareView
        }
        Component {
            id: softwareView
            MpvSoftwareVideoItem {
                objectName: "videoView"
                player: playerState.player
            }
        }
        Component {
            id: openGlView
            MpvOpenGlVideoItem {
                objectName: "videoView"
                player: playerState.player
            }
        }

        // The controls layer: our controls, the watermark on top of them.
        PlayerControls {
            objectName: "playerControls"
            lesson: playerState
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }

        WatermarkOverlayWidget {
            id: watermark
            anchors.fill: parent
        }

        Row {
            objectName: "playerButtons"
            visible: playerState.showControls
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            spacing: 8

            PlayerMenuButton {
                objectName: "qualityButton"
                visible: playerState.qualityLabels.length > 2
                iconName: "high_quality"
                label: playerState.qualityIndex === 0 ? Tr.t("playerQualityAuto") : playerState.qualityLabels[playerState.qualityIndex]
                toolTip: Tr.t("playerQuality")
                choices: playerState.qualityLabels.map((text, index) => index === 0 ? Tr.t("playerQualityAuto") : text)
                currentIndex: playerState.qualityIndex
                onChosen: index => playerState.setQuality(index)
            }

            PlayerMenuButton {
                objectName: "speedButton"
                iconName: "speed"
                label: playerState.speedLabel
                toolTip: "Playback speed"
                choices: playerState.speedChoices.map(choice => choice.label)
                currentIndex: playerState.speedChoices.findIndex(choice => choice.value === playerState.playbackSpeed)
                onChosen: index => playerState._setPlaybackSpeed(playerState.speedChoices[index].value)
            }
        }
    }
}

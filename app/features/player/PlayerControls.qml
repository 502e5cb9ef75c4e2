import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// The desktop controls over the bottom of the picture: play and pause, the
// seek bar with position and duration, volume and full screen. Each tooltip
// names its keys.
Rectangle {
    id: bar

    required property HlsVideoPlayerState lesson
    readonly property MpvPlayer player: lesson.player

    implicitHeight: 40
    gradient: Gradient {
        GradientStop { position: 0.0; color: "transparent" }
        GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.7) }
    }

    // Tab reaches every control (a click leaves the keyboard on the picture,
    // where the shortcuts are); keys a control does not take go on to the
    // picture's shortcuts.
    component BarButton: ToolButton {
        id: button
        property string iconName
        property string tip
        // What a screen reader calls it: the tip without its keys.
        property string name
        implicitWidth: 36
        implicitHeight: 36
        focusPolicy: Qt.TabFocus
        Accessible.name: name
        Keys.onPressed: (event) => ControlKeys.handle(event, () => button.clicked())
        icon.width: 0
        background: Rectangle {
            radius: width / 2
            color: button.hovered ? Qt.rgba(1, 1, 1, 0.15) : "transparent"
        }
        contentItem: Item {
            AppIcon {
                anchors.centerIn: parent
                name: button.iconName
                color: "white"
                size: 24
            }
        }
        FocusMark {
            shown: button.visualFocus
            targetRadius: button.width / 2
        }
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: tip
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 6

        BarButton {
            objectName: "previousLessonButton"
            visible: bar.lesson.hasPreviousLesson
            iconName: "skip_previous"
            name: Tr.t("playerPreviousLesson")
            tip: name + " (" + KeyboardShortcuts.keysOf("PreviousLesson") + ")"
            onClicked: bar.lesson.requestPreviousLesson()
        }

        BarButton {
            objectName: "playPauseButton"
            iconName: bar.player && !bar.player.pause ? "pause" : "play_arrow"
            name: bar.player && !bar.player.pause ? Tr.t("playerPause") : Tr.t("playerPlay")
            tip: name + " (" + KeyboardShortcuts.keysOf("PlayPause") + ")"
            onClicked: if (bar.player) bar.player.togglePause()
        }

        BarButton {
            objectName: "nextLessonButton"
            visible: bar.lesson.hasNextLesson
            iconName: "skip_next"
            name: Tr.t("playerNextLesson")
            tip: name + " (" + KeyboardShortcuts.keysOf("NextLesson") + ")"
            onClicked: bar.lesson.requestNextLesson()
        }

        Text {
            objectName: "positionText"
            color: "white"
            font.pixelSize: 13
            font.family: "DejaVu Sans Mono, monospace"
            text: bar.lesson.clockText(bar.player ? bar.player.position : 0) + " / " + bar.lesson.clockText(bar.player ? bar.player.duration : 0)
        }

        Slider {
            id: seek
            objectName: "seekBar"
            Layout.fillWidth: true
            focusPolicy: Qt.TabFocus
            Accessible.name: Tr.t("playerSeek")
            // The arrow keys step as the picture's do: 5 s.
            stepSize: 5
            from: 0
            to: bar.player && bar.player.duration > 0 ? bar.player.duration : 1
            value: pressed ? value : (bar.player ? bar.player.position : 0)
            onMoved: if (bar.player) bar.player.seekTo(value)
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: Tr.t("playerSeek") + " (" + KeyboardShortcuts.keysOf("SeekBack") + ", "
                          + KeyboardShortcuts.keysOf("JumpBack") + ")"
            FocusMark {
                shown: seek.visualFocus
                targetRadius: 4
            }
        }

        BarButton {
            objectName: "muteButton"
            iconName: bar.player && (bar.player.mute || bar.player.volume === 0) ? "volume_off" : "volume_up"
            name: bar.player && bar.player.mute ? Tr.t("playerUnmute") : Tr.t("playerMute")
            tip: name + " (" + KeyboardShortcuts.keysOf("Mute") + ")"
            onClicked: if (bar.player) bar.player.setMute(!bar.player.mute)
        }

        Slider {
            id: volume
            objectName: "volumeSlider"
            Layout.preferredWidth: 80
            focusPolicy: Qt.TabFocus
            Accessible.name: Tr.t("playerVolume")
            stepSize: 5
            from: 0
            to: 100
            value: pressed ? value : (bar.player ? bar.player.volume : 100)
            onMoved: if (bar.player) bar.player.setVolume(value)
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: Tr.t("playerVolume") + " (" + KeyboardShortcuts.keysOf("VolumeUp") + ")"
            FocusMark {
                shown: volume.visualFocus
                targetRadius: 4
            }
        }

        BarButton {
            objectName: "fullScreenButton"
            iconName: bar.lesson.fullScreen ? "fullscreen_exit" : "fullscreen"
            name: bar.lesson.fullScreen ? Tr.t("playerExitFullScreen") : Tr.t("playerFullScreen")
            tip: name + " (" + KeyboardShortcuts.keysOf("FullScreen")
                 + (bar.lesson.fullScreen ? ", " + KeyboardShortcuts.keysOf("ExitFullScreen") : "") + ")"
            onClicked: bar.lesson.fullScreen = !bar.lesson.fullScreen
        }
    }
}

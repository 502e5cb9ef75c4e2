import QtQuick
import Merdiva
import Merdiva.Design

// One course: its chapters and lessons as a tree in the side pane, the
// selected video in the main pane (1 : 3, in reading order). PDF lessons are
// downloaded into the documents folder from here.
AppScreen {
    id: screen
    objectName: "dCourseVideosListScreen"
    // Its lesson's picture is drawn through a render context the scene holds.
    keptInWindowWhenCovered: true

    required property DPurchasedCourseVideosController controller
    readonly property CourseTreeModel tree: controller?.tree ?? null

    // `key` names the item in the tree, whatever row shows it.
    function activate(key) {
        if (downloader.isDownloading)
            return
        if (controller.isPdfLesson(key)) {
            // Without the platform, the copy kept with the downloads.
            if (controller.studyingOffline && courseDownloads.openKeptPdf(key))
                return
            pdfKey = key
            downloader.start(controller.linkOf(key), controller.titleOf(key))
        }
        else
            controller.activateItem(key)
    }

    // The PDF lesson being downloaded, whose sealed copy is kept too.
    property int pdfKey: -1

    function formatBytes(bytes) {
        if (bytes >= 1024 * 1024)
            return (bytes / (1024 * 1024)).toFixed(1) + " MB"
        return Math.round(bytes / 1024) + " KB"
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    CustomAppBar {
        id: bar
        anchors.top: parent.top
        width: parent.width
        title: screen.controller?.courseTitle ?? ""
        centerTitle: true
        actions: [
            // This course's downloads under way; opens the downloads page.
            CustomButton {
                objectName: "courseDownloadsBadge"
                visible: courseDownloads.available && courseDownloads.underWay > 0
                buttonHeight: 34
                fontSize: 4
                leftPadding: 12
                rightPadding: 12
                backgroundColor: "white"
                borderColor: Theme.primary
                textColor: Theme.primary
                text: Tr.t("courseDownloadsUnderWay").arg(courseDownloads.underWay)
                Accessible.name: text
                onClicked: courseDownloads.openDownloadsPage()
            },
            CustomButton {
                objectName: "downloadAllButton"
                visible: courseDownloads.available && !(screen.controller?.isLoading ?? true)
                         && !(screen.controller?.studyingOffline ?? false)
                         && (screen.tree?.count ?? 0) > 0
                buttonHeight: 34
                fontSize: 4
                leftPadding: 12
                rightPadding: 12
                text: "downloadAll"
                onClicked: courseDownloads.downloadAll()
            },
            ReadProgress {
                objectName: "courseHeaderProgress"
                width: 160
                read: screen.controller?.readCount ?? -1
                total: screen.controller?.readableCount ?? -1
            }
        ]
    }

    CourseDownloads {
        id: courseDownloads
        course: screen.controller
    }

    PdfDownloader {
        id: downloader
        onDownloaded: filePath => {
            courseDownloads.keepPdf(screen.pdfKey, filePath)
            dialog.show(filePath)
        }
        onFailed: error => failureBar.show("Failed to download PDF: " + error)
    }

    // While a PDF downloads (and its dialog is open) the body is only this.
    Column {
        objectName: "pdfDownloading"
        visible: downloader.isDownloading
        anchors.centerIn: body
        spacing: 12

        LoadingAnimation {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        CustomTextWidget {
            objectName: "pdfProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: downloader.bytesReceived > 0
            label: screen.formatBytes(downloader.bytesReceived)
                   + (downloader.bytesTotal > 0 ? " / " + screen.formatBytes(downloader.bytesTotal) : "")
            fontSize: 4
            color: "#DD000000"
        }
    }

    Row {
        id: body
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        visible: !downloader.isDownloading

        Item {
            id: sidePane
            objectName: "sidePane"
            width: body.width / 4
            height: body.height

            LoadingAnimation {
                objectName: "contentLoading"
                anchors.centerIn: parent
                visible: screen.controller?.isLoading ?? false
            }

            readonly property bool searching: (screen.tree?.filter ?? "") !== ""

            // Filters the tree by lesson title as the student types; Escape clears it.
            CustomFormField {
                id: lessonSearch
                objectName: "lessonSearch"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.topMargin: 12
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                visible: !(screen.controller?.isLoading ?? true) && ((screen.tree?.count ?? 0) > 0 || sidePane.searching)
                verticalInset: 0
                textPixelSize: 15
                hint: "searchLessons"
                prefixIcon: "search"
                input.objectName: "lessonSearchInput"
                onTextChanged: if (screen.tree) screen.tree.filter = text
                // The text input passes these keys on to the field.
                Keys.onEscapePressed: event => {
                    event.accepted = lessonSearch.text !== ""
                    lessonSearch.text = ""
                }
                Keys.onDownPressed: list.forceActiveFocus()
            }

            Text {
                objectName: "noLessonMatches"
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: sidePane.searching && (screen.tree?.count ?? 0) === 0
                text: Tr.t("noLessonMatches")
                font.pixelSize: 16
                color: "#DD000000"
            }

            Text {
                objectName: "noContent"
                anchors.centerIn: parent
                visible: !(screen.controller?.isLoading ?? true) && (screen.tree?.count ?? 0) === 0
                         && !(screen.controller?.loadFailed ?? false) && !sidePane.searching
                text: Tr.t(screen.controller?.contentNotice || "noContentAvailable")
                font.pixelSize: 16
                color: "#DD000000"
            }

            ListNotice {
                objectName: "contentFailed"
                anchors.centerIn: parent
                visible: !(screen.controller?.isLoading ?? true) && (screen.tree?.count ?? 0) === 0
                         && (screen.controller?.loadFailed ?? false)
                message: "listLoadFailed"
                actionLabel: "retry"
                onAction: screen.controller.retry()
            }

            ListView {
                id: list
                objectName: "courseTree"
                anchors.fill: parent
                anchors.topMargin: lessonSearch.visible ? lessonSearch.y + lessonSearch.height : 0
                // Inside the list, so that the first card's shadow shows.
                topMargin: 8
                visible: !(screen.controller?.isLoading ?? true) && (screen.tree?.count ?? 0) > 0
                clip: true
                model: screen.tree
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: false
                highlightFollowsCurrentItem: false
                activeFocusOnTab: true
                focus: true
                Accessible.role: Accessible.Tree
                Accessible.name: screen.controller?.courseTitle ?? ""

                delegate: CourseTreeRow {
                    isCurrent: ListView.isCurrentItem
                    listHasFocus: list.activeFocus
                    onActivated: {
                        list.currentIndex = index
                        screen.activate(key)
                    }
                    onReadToggled: screen.controller.toggleReadOfItem(key)
                }

                // The keys as the shortcuts overlay lists them.
                Keys.onPressed: event => {
                    switch (KeyboardShortcuts.lessonListAction(event.key)) {
                    case "PreviousRow": moveTo(screen.tree.nextFocusableRow(currentIndex, -1)); break
                    case "NextRow": moveTo(screen.tree.nextFocusableRow(currentIndex, 1)); break
                    case "OpenRow": activateCurrent(); break
                    default: return
                    }
                    event.accepted = true
                }

                function activateCurrent() {
                    if (currentIndex >= 0 && currentIndex < count)
                        screen.activate(screen.tree.keyAt(currentIndex))
                }

                function moveTo(rowIndex) {
                    currentIndex = rowIndex
                    positionViewAtIndex(rowIndex, ListView.Contain)
                }
            }

            // The keyboard starts on the selected lesson, else on the first chapter.
            Connections {
                target: screen.controller
                function onSelectedLessonIdChanged() {
                    const selected = screen.tree.selectedRow()
                    if (selected >= 0)
                        list.currentIndex = selected
                }
            }
            // Other rows after a search: the keyboard goes to the selected
            // lesson if it is among them, else to the first row.
            Connections {
                target: screen.tree
                function onFilterChanged() {
                    list.currentIndex = Math.max(0, screen.tree.selectedRow())
                }
            }
        }

        Item {
            id: videoPane
            objectName: "videoPane"
            width: body.width - sidePane.width
            height: body.height

            readonly property string url: screen.controller?.currentVideoUrl ?? ""

            CustomTextWidget {
                objectName: "selectAVideo"
                anchors.centerIn: parent
                visible: videoPane.url === ""
                label: screen.controller?.paneNotice || "selectAVideoToPlay"
                translate: true
                fontSize: 5
                color: "#DD000000"
            }

            // One player for the lessons shown one after another: a new URL
            // plays on its engine, and no URL disposes of it.
            Loader {
                id: player
                objectName: "playerLoader"
                anchors.fill: parent
                active: false
                sourceComponent: Component {
                    HlsVideoPlayer {
                        objectName: "hlsVideoPlayer"
                        videoUrl: player.shownUrl
                        hasNextLesson: screen.controller?.hasNextLesson ?? false
                        hasPreviousLesson: screen.controller?.hasPreviousLesson ?? false
                        onLessonFinished: screen.controller.lessonFinished()
                        onNextLessonRequested: screen.controller.playNextLesson()
                        onPreviousLessonRequested: screen.controller.playPreviousLesson()
                        onShortcutsRequested: shortcuts.toggle()
                    }
                }
                property string shownUrl
            }

            // The lesson's download, over the top of the picture.
            LessonDownloadBar {
                objectName: "lessonDownloadBar"
                videoUrl: videoPane.url
                lesson: courseDownloads.selectedLesson
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 12
            }

            // The next lesson offered at the end of one: any key or click
            // stays on this lesson.
            Rectangle {
                id: nextOffer
                objectName: "nextLessonOffer"
                readonly property int seconds: screen.controller?.nextLessonCountdown ?? 0
                readonly property real maxTextWidth: Math.max(0, parent.width - 80)
                visible: seconds > 0
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 24
                anchors.bottomMargin: 64
                width: Math.min(parent.width - 48, offerColumn.implicitWidth + 32)
                height: offerColumn.implicitHeight + 24
                radius: 10
                color: Qt.rgba(0, 0, 0, 0.8)
                // The keys cancel it, unless the student is typing (a search):
                // then a click does.
                onVisibleChanged: if (visible && !(Window.activeFocusItem instanceof TextInput)) forceActiveFocus()
                Keys.onPressed: event => {
                    screen.controller.cancelNextLesson()
                    event.accepted = true
                }
                TapHandler { onTapped: screen.controller.cancelNextLesson() }

                Column {
                    id: offerColumn
                    anchors.centerIn: parent
                    spacing: 4
                    Text {
                        objectName: "nextLessonText"
                        // The title is the server's: shown as text, never as markup.
                        textFormat: Text.PlainText
                        width: Math.min(implicitWidth, nextOffer.maxTextWidth)
                        color: "white"
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        text: Tr.t("nextLessonCountdown").arg(screen.controller?.nextLessonTitle ?? "").arg(nextOffer.seconds)
                    }
                    Text {
                        width: Math.min(implicitWidth, nextOffer.maxTextWidth)
                        color: "#CCFFFFFF"
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        text: Tr.t("nextLessonCancel")
                    }
                }
            }

            onUrlChanged: {
                if (url === "")
                    player.active = false
                player.shownUrl = url
                player.active = url !== ""
            }
        }
    }

    PdfDownloadedDialog {
        id: dialog
        onOpenRequested: downloader.openFile(dialog.filePath)
        onClosed: {
            downloader.finish()
            list.forceActiveFocus()
        }
    }

    // A transient bar at the bottom of the page for a failed download.
    Rectangle {
        id: failureBar
        objectName: "pdfFailureBar"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        height: failureText.implicitHeight + 28
        radius: 6
        color: "#323232"
        visible: false
        z: 5

        function show(message) {
            failureText.text = message
            visible = true
            hideTimer.restart()
        }

        Text {
            id: failureText
            objectName: "pdfFailureText"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            color: "white"
            font.pixelSize: 14
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Timer {
            id: hideTimer
            interval: 4000
            onTriggered: failureBar.visible = false
        }
    }

    // "?" or F1 from anywhere on the screen (the player, in full screen
    // too, asks through its own keys).
    Keys.onPressed: event => {
        if (KeyboardShortcuts.showsShortcuts(event.key)) {
            shortcuts.toggle()
            event.accepted = true
        }
    }
    ShortcutsOverlay {
        id: shortcuts
        parent: screen.Window.window ? screen.Window.window.contentItem : screen
        anchors.fill: parent
    }

    Component.onCompleted: controller.openCourse(routeArgument)
}

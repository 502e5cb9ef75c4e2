import QtQuick
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// One row of the course tree: a chapter heading, a group, a lesson, or the gap
// that an empty group leaves. The rows of a chapter together draw its raised
// white card: the heading rounds the top, the chapter's last row the bottom.
Item {
    id: row

    required property int index
    required property int key
    required property string kind
    required property string title
    required property int depth
    required property bool expanded
    required property bool isPdf
    required property bool hasBadge
    required property bool isRead
    required property bool isSelected
    required property bool lastInChapter
    required property bool isMatch
    // Studying offline: a lesson with no copy here (or kept too long).
    required property bool unavailable

    // The row that the keyboard is on, while the list has the focus.
    property bool isCurrent: false
    property bool listHasFocus: false
    signal activated()
    signal readToggled()

    readonly property bool isChapter: kind === "chapter"
    readonly property real cardMargin: 8
    readonly property real cardPadding: 12
    readonly property real entryGap: 8
    readonly property real cardGap: 16
    readonly property real bottomSpace: lastInChapter ? (isChapter ? 0 : cardPadding) + cardGap : 0
    readonly property string readLabel: Tr.t(isRead ? "lessonRead" : "lessonUnread")

    width: ListView.view ? ListView.view.width : 0
    height: kind === "emptyGroup" ? entryGap
          : isChapter ? heading.height + bottomSpace
          : entryGap + tile.height + bottomSpace

    Accessible.role: isChapter || kind === "group" ? Accessible.ButtonMenu : Accessible.ListItem
    Accessible.name: kind === "lesson" && hasBadge ? title + " — " + readLabel : title
    Accessible.ignored: kind === "emptyGroup"

    readonly property bool drawsCard: kind !== "emptyGroup" || !lastInChapter
    readonly property real sliceHeight: height - (lastInChapter ? cardGap : 0)

    // The card's shadow in this row's band, widened for the shadow at the
    // card's sides and, at its ends, above the heading and below the last
    // row. Each band shows the shadow of a card that runs on past it, so the
    // bands of a chapter join without a seam into one raised card.
    Item {
        readonly property real room: row.cardMargin
        visible: row.drawsCard
        y: row.isChapter ? -room : 0
        width: parent.width
        height: row.sliceHeight + (row.isChapter ? room : 0) + (row.lastInChapter ? room : 0)
        clip: true

        ElevationShadow {
            readonly property real overhang: 24
            x: row.cardMargin
            y: row.isChapter ? parent.room : -overhang
            width: parent.width - 2 * row.cardMargin
            height: row.sliceHeight + (row.isChapter ? 0 : overhang) + (row.lastInChapter ? 0 : overhang)
            elevation: 2
            radius: 12
        }
    }

    // The card's slice behind this row: a white card with a light outline,
    // cut so that only the card's ends are rounded and outlined.
    Item {
        visible: row.drawsCard
        x: row.cardMargin
        width: parent.width - 2 * row.cardMargin
        height: row.sliceHeight
        clip: true

        Rectangle {
            readonly property real overhang: radius + 2
            y: row.isChapter ? 0 : -overhang
            width: parent.width
            height: parent.height - y + (row.lastInChapter ? 0 : overhang)
            color: "white"
            radius: 12
            border.width: 1
            border.color: "#E3E6EB"
        }
    }

    // Chapter heading.
    Item {
        id: heading
        visible: row.isChapter
        x: row.cardMargin
        width: parent.width - 2 * row.cardMargin
        height: row.isChapter ? Math.max(chapterTitle.implicitHeight, 24) + 2 * row.cardPadding : 0

        CustomTextWidget {
            id: chapterTitle
            objectName: "chapterTitle"
            anchors.left: parent.left
            anchors.right: chapterChevron.left
            anchors.leftMargin: row.cardPadding
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            label: row.title
            translate: true
            fontSize: 8
            fontWeight: 500
            color: Theme.primary
        }
        AppIcon {
            id: chapterChevron
            anchors.right: parent.right
            anchors.rightMargin: row.cardPadding
            anchors.verticalCenter: parent.verticalCenter
            name: row.expanded ? "expand_less" : "expand_more"
            color: Theme.primary
            size: 24
        }
    }

    // Group or lesson tile, indented by its depth from the start side.
    Rectangle {
        id: tile
        objectName: "tile"
        visible: row.kind === "group" || row.kind === "lesson"
        y: row.entryGap
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: row.cardMargin + row.cardPadding + row.depth * 32
        anchors.rightMargin: row.cardMargin + row.cardPadding
        height: visible ? Math.max(tileContent.implicitHeight, 28) + 2 * 10 : 0
        radius: 10
        // A lesson the search found.
        color: row.isMatch ? "#FFF3D6" : "white"
        border.width: row.kind !== "lesson" ? 0 : row.isSelected ? 3 : 1.5
        border.color: row.isSelected ? Theme.primary
                                     : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)

        // Title, badge and icon on one line; where the pane is too narrow to
        // leave the title some room beside the badge, the badge goes under
        // the title.
        GridLayout {
            id: tileContent
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            columnSpacing: 8
            rowSpacing: 4

            readonly property real minimumTitleWidth: 64
            readonly property real titleRoom: width - (leadingIcon.visible ? leadingIcon.width + columnSpacing : 0)
                                              - trailingIcon.width - columnSpacing
            readonly property bool badgeBeside: !badge.visible
                || titleRoom - badge.implicitWidth - columnSpacing >= minimumTitleWidth

            AppIcon {
                id: leadingIcon
                Layout.row: 0
                Layout.column: 0
                Layout.alignment: Qt.AlignVCenter
                visible: row.kind === "group"
                name: "menu_book"
                color: Theme.primary
                size: 20
            }
            CustomTextWidget {
                id: itemTitle
                objectName: "itemTitle"
                Layout.row: 0
                Layout.column: 1
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignVCenter
                label: row.title
                translate: true
                maxLines: 2
                fontSize: 4
                fontWeight: row.kind === "lesson" ? 600 : 500
                color: row.unavailable ? "#8A000000" : row.kind === "lesson" ? Theme.primary : "#DD000000"
            }
            CustomTextWidget {
                objectName: "unavailableOffline"
                Layout.row: 2
                Layout.column: 1
                Layout.fillWidth: true
                visible: row.unavailable
                label: "lessonNeedsNetwork"
                translate: true
                maxLines: 2
                fontSize: 3
                color: "#8A000000"
            }
            ReadBadge {
                id: badge
                objectName: "readBadge"
                Layout.row: tileContent.badgeBeside ? 0 : 1
                Layout.column: tileContent.badgeBeside ? 2 : 1
                Layout.alignment: tileContent.badgeBeside ? Qt.AlignVCenter : Qt.AlignLeft | Qt.AlignVCenter
                visible: row.kind === "lesson" && row.hasBadge
                isRead: row.isRead
                lessonTitle: row.title
                // Its own Tab stop, on the row that the keyboard is on.
                activeFocusOnTab: visible && row.isCurrent
                onToggled: row.readToggled()
            }
            AppIcon {
                id: trailingIcon
                Layout.row: 0
                Layout.column: 3
                Layout.rowSpan: tileContent.badgeBeside ? 1 : 2
                Layout.alignment: Qt.AlignVCenter
                name: row.kind === "group" ? (row.expanded ? "expand_less" : "expand_more")
                    : row.isPdf ? "picture_as_pdf" : "play_arrow"
                color: row.unavailable ? "#8A000000" : Theme.primary
                size: 22
            }
        }
    }

    // Where the keyboard is.
    Rectangle {
        visible: row.isCurrent && row.listHasFocus && row.kind !== "emptyGroup"
        anchors.fill: row.isChapter ? heading : tile
        anchors.margins: -2
        radius: 12
        color: "transparent"
        border.width: 2
        border.color: "#424242"
    }

    MouseArea {
        visible: row.kind !== "emptyGroup"
        anchors.fill: row.isChapter ? heading : tile
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated()
        // The badge takes its own clicks; it sits above this area.
        z: -1
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Merdiva
import Merdiva.Design

// The two-column grid of course cards, 1.4 times as wide as high, that both
// course pages show. An empty list shows an empty grid.
GridView {
    id: grid

    property PurchaseListModel cards

    readonly property real columnGap: Design.w(32)
    readonly property real rowGap: Design.h(32)
    // Cells of whole pixels and margins that take what two cells leave of the
    // grid's own width: the cells fill the room between the margins exactly
    // (a fraction of a pixel over left room for one column only), and the
    // margins change with the width itself (margins that followed the
    // window's scale alone changed before the grid's width did, and the
    // cards stayed where the old width had put them).
    readonly property real cellSpan: Math.max(1, Math.floor((width - 2 * Design.w(48) + columnGap) / 2))
    readonly property real sideMargin: (width - 2 * cellSpan) / 2
    readonly property real cardWidth: Math.max(0, cellSpan - columnGap)
    readonly property real cardHeight: cardWidth / 1.4

    // Each cell holds half a gap on every side, so the grid stays symmetric
    // when it is mirrored.
    leftMargin: sideMargin
    rightMargin: sideMargin
    topMargin: Design.h(36) - rowGap / 2
    bottomMargin: Design.h(36) - rowGap / 2
    cellWidth: cellSpan
    cellHeight: cardHeight + rowGap
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: cards
    ScrollBar.vertical: AppScrollBar {}

    // The arrow keys move through the cards: the grid makes the next cell
    // current and gives it the keyboard, which its card takes, mark and all.
    delegate: FocusScope {
        id: cell
        required property int index
        required property string title
        required property string image
        required property int readCount
        required property int readableCount

        width: grid.cellWidth
        height: grid.cellHeight
        // Tab onto a card makes it the one the arrow keys start from.
        onActiveFocusChanged: if (activeFocus) grid.currentIndex = index

        Rectangle {
            anchors.centerIn: parent
            width: grid.cardWidth
            height: grid.cardHeight
            radius: 22
            color: "white"
            Behavior on width { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
            Behavior on height { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }

            DPurchasedCourseWidget {
                objectName: "courseCard" + cell.index
                anchors.fill: parent
                focus: true
                title: cell.title
                image: cell.image
                readCount: cell.readCount
                readableCount: cell.readableCount
                onClicked: grid.cards.openCourse(cell.index)
            }
        }
    }
}

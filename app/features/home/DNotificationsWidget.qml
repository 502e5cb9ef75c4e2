import QtQuick
import QtQuick.Templates as T
import Merdiva
import Merdiva.Design

// The notification page: the home controller's notifications, unread first;
// a white dot on the tile marks an unread one. A click opens the details.
Item {
    id: page
    objectName: "notificationsPage"

    LoadingAnimation {
        objectName: "notificationsLoading"
        anchors.centerIn: parent
        visible: DHomeController.isLoading
    }

    ListView {
        id: list
        objectName: "notificationList"
        anchors.fill: parent
        visible: !DHomeController.isLoading
        clip: true
        model: DHomeController.notifications
        topMargin: ScreenAdapter.mobileBodyPaddingTop
        bottomMargin: ScreenAdapter.mobileBodyPaddingBottom
        leftMargin: ScreenAdapter.horizontalPaddingValue
        rightMargin: ScreenAdapter.horizontalPaddingValue
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: AppScrollBar {}

        delegate: ActivatableItem {
            id: row
            required property int index
            required property string title
            required property string time
            required property bool unread

            objectName: "notification" + index
            Accessible.name: Tr.t(title) + ", " + time
            focusTarget: card
            focusRadius: card.radius
            onActivated: DHomeController.openNotification(row.index)
            width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
            height: card.height + 8

            ElevationShadow {
                anchors.fill: card
                elevation: 1
                radius: card.radius
                shadowColor: Qt.rgba(0, 0, 0, 0.35)
            }

            Rectangle {
                id: card
                x: 4
                y: 4
                width: parent.width - 8
                height: body.height + ScreenAdapter.mobileBodyPaddingTop + ScreenAdapter.mobileBodyPaddingBottom + 16
                radius: Design.r(16)
                color: "#FFF5F5F5"

                Row {
                    id: body
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: ScreenAdapter.horizontalPaddingValue
                    anchors.rightMargin: ScreenAdapter.horizontalPaddingValue
                    y: ScreenAdapter.mobileBodyPaddingTop
                    spacing: 10

                    Rectangle {
                        id: tile
                        width: 65
                        height: 65
                        radius: Design.r(16)
                        color: Theme.primary

                        Image {
                            anchors.centerIn: parent
                            width: 23
                            height: 23 * 26 / 24
                            sourceSize.width: 46
                            sourceSize.height: 52
                            source: "qrc:/assets/svgs/notification.svg"
                        }
                        // Placed from the tile's physical right edge in both directions.
                        Rectangle {
                            objectName: "unreadDot"
                            visible: row.unread
                            x: tile.width - 20 - width
                            y: 18
                            width: 12
                            height: 12
                            radius: 6
                            color: "white"
                        }
                    }

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: body.width - tile.width - body.spacing
                        spacing: 8

                        CustomTextWidget {
                            objectName: "notificationTitle"
                            width: parent.width
                            label: row.title
                            translate: true
                            fontSize: 8
                        }
                        CustomTextWidget {
                            objectName: "notificationTime"
                            width: parent.width
                            label: row.time
                            fontSize: 6
                        }
                    }
                }
            }
        }
    }

    // Over the list, which would take its clicks.
    ListNotice {
        objectName: "notificationsNotice"
        anchors.centerIn: parent
        visible: !DHomeController.isLoading && list.count === 0
        message: DHomeController.notificationsFailed ? "listLoadFailed" : "noNotifications"
        actionLabel: DHomeController.notificationsFailed ? "retry" : ""
        onAction: DHomeController.retryNotifications()
    }
}

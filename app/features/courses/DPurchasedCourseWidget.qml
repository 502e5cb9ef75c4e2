import QtQuick
import Qt5Compat.GraphicalEffects
import Merdiva
import Merdiva.Design

// One course card: the course picture over its title. Hovered, the card rises
// and the picture blurs and darkens under a play icon.
ActivatableItem {
    id: card

    property string title
    property string image
    // How much of the course is read; negative while unknown.
    property int readCount: -1
    property int readableCount: -1
    readonly property bool isHovered: hovered
    signal clicked()

    Accessible.name: Tr.t(title)
    focusTarget: surface
    focusRadius: surface.radius
    onActivated: card.clicked()

    ElevationShadow {
        anchors.fill: surface
        elevation: card.isHovered ? 8 : 2
        radius: surface.radius
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        anchors.margins: 4
        radius: 12
        color: "white"

        Item {
            id: pictureArea
            objectName: "pictureArea"
            width: parent.width
            height: parent.height * 3 / 4

            // The picture's top corners follow the card's.
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Item {
                    width: pictureArea.width
                    height: pictureArea.height
                    Rectangle {
                        width: parent.width
                        height: parent.height + surface.radius
                        radius: surface.radius
                    }
                }
            }

            Image {
                id: picture
                objectName: "coursePicture"
                anchors.fill: parent
                source: card.image
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                // Decoded near the size drawn (cropped to it), not at the file's;
                // in steps of 64 pixels, so that a card growing with the window
                // fetches its picture again only now and then.
                sourceSize.width: Math.ceil(width * Screen.devicePixelRatio / 64) * 64
                sourceSize.height: Math.ceil(height * Screen.devicePixelRatio / 64) * 64
                // A picture that fails leaves its area empty.
                visible: status === Image.Ready
            }

            // Made only while the card is hovered: a blur holds textures of
            // its own, and most cards are never hovered.
            Loader {
                anchors.fill: picture
                active: card.isHovered && picture.visible
                sourceComponent: GaussianBlur {
                    source: picture
                    deviation: 5
                    radius: 15
                    samples: 31
                }
            }

            Rectangle {
                objectName: "hoverShade"
                anchors.fill: parent
                visible: card.isHovered
                color: Qt.rgba(0, 0, 0, 0.2)

                AppIcon {
                    objectName: "playIcon"
                    anchors.centerIn: parent
                    name: "play_arrow"
                    color: "white"
                    size: Math.min(56, parent.height / 2)
                }
            }
        }

        // Over the picture's foot, where the title keeps its room.
        Rectangle {
            anchors.left: pictureArea.left
            anchors.right: pictureArea.right
            anchors.bottom: pictureArea.bottom
            height: cardProgress.height + 16
            visible: cardProgress.visible
            color: Qt.rgba(0, 0, 0, 0.55)

            ReadProgress {
                id: cardProgress
                objectName: "courseProgress"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                read: card.readCount
                total: card.readableCount
                textColor: "white"
                barColor: "white"
            }
        }

        CustomTextWidget {
            objectName: "courseTitle"
            anchors.top: pictureArea.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Design.w(4)
            anchors.rightMargin: Design.w(4)
            label: card.title
            translate: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maxLines: 3
            fontSize: 6
            fontWeight: 400
        }
    }

}

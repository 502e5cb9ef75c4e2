import QtQuick

// Temporary stand-in for the video player, replaced by the real one when the player branch merges.
Rectangle {
    property string videoUrl

    color: "black"
}

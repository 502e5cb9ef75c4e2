import QtQuick
import Merdiva

// The student's name, mobile and today's date over the lesson, jumping to a
// new random place every 10 seconds. It takes no input: clicks go through.
Item {
    id: overlay
    objectName: "watermarkOverlay"

    readonly property alias watermarkText: label.text
    readonly property point alignment: watermark.alignment
    // The next lesson in the same player: placed and timed anew.
    function restart() { watermark.restart() }

    WatermarkOverlayState {
        id: watermark
    }

    // The block's own point at (x, y) lies on the area's point at (x, y),
    // inside a margin of 10.
    CustomTextWidget {
        id: label
        objectName: "watermarkText"
        label: watermark.watermarkText
        translate: true
        textThemeStyle: "labelSmall"
        maxLines: 3
        color: "white"
        opacity: 0.8
        horizontalAlignment: Text.AlignRight
        LayoutMirroring.enabled: false
        readonly property real areaWidth: overlay.width - 20
        readonly property real areaHeight: overlay.height - 20
        x: 10 + (areaWidth - width) * (watermark.alignment.x + 1) / 2
        y: 10 + (areaHeight - height) * (watermark.alignment.y + 1) / 2
    }
}

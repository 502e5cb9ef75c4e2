import QtQuick
import Merdiva
import Merdiva.Design

// The text label of nearly every text on screen: bound to the theme's text
// roles and, when `translate` is set, to the translation lookup. Setting
// `color` or `font.weight` directly overrides the role's.
Text {
    id: control

    property string label
    property bool translate: false
    property int maxLines: 1
    property real fontSize: NaN
    property int fontWeight: -1
    property string textThemeStyle: ""
    property real lineHeightUnits: NaN
    property bool underline: false

    readonly property var themeStyle: Theme.textStyle(!isNaN(fontSize), textThemeStyle, Design.isTablet)

    text: translate ? Tr.t(label) : label
    // Labels show names and titles from the server: never markup.
    textFormat: Text.PlainText
    color: themeStyle.color !== undefined ? themeStyle.color : "black"
    font.family: themeStyle.family !== "" ? themeStyle.family : Qt.application.font.family
    font.pixelSize: !isNaN(fontSize) ? Design.sp(fontSize)
                  : themeStyle.size !== undefined ? Design.sp(themeStyle.size) : Qt.application.font.pixelSize
    font.weight: fontWeight >= 0 ? fontWeight : themeStyle.weight !== undefined ? themeStyle.weight : Font.Normal
    font.letterSpacing: 0
    font.underline: underline
    lineHeightMode: isNaN(lineHeightUnits) ? Text.ProportionalHeight : Text.FixedHeight
    lineHeight: isNaN(lineHeightUnits) ? 1.0 : Design.sp(lineHeightUnits)
    horizontalAlignment: Text.AlignLeft // the start side: mirrored right to left
    maximumLineCount: maxLines
    wrapMode: maxLines > 1 ? Text.Wrap : Text.NoWrap
    elide: Text.ElideRight
}

import QtQuick
import "../js/Colors.js" as Colors

// One of the page's line drawings, stretched to the image's size and tinted whole with one colour.
Image {
    property string glyph
    property color tint
    source: Colors.glyph(glyph, tint)
    sourceSize: Qt.size(width, height)
    fillMode: Image.Stretch
    Accessible.role: Accessible.Graphic
    Accessible.name: ""
}

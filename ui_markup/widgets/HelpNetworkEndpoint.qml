import QtQuick
import "../js/Colors.js" as Colors

// One end of the Help page's network diagrams: a glyph in the accent colour above a caption.
Rectangle {
    id: node
    property color accent: "transparent"
    // The glyph's name in the program's glyph set.
    property string icon: ""
    property string label: ""
    property color label_color: "transparent"
    readonly property real content_height: 34 + 4 + caption.implicitHeight
    color: "transparent"
    border.width: 0
    implicitWidth: Math.max(34, caption.implicitWidth)
    implicitHeight: content_height

    Image {
        objectName: "icon"
        x: 0
        y: (node.height - node.content_height) / 2
        width: 34
        height: 34
        sourceSize: Qt.size(34, 34)
        source: node.icon.length > 0 ? Colors.glyph(node.icon, node.accent) : ""
        opacity: node.accent.a
    }
    Text {
        id: caption
        objectName: "caption"
        x: 0
        y: (node.height - node.content_height) / 2 + 38
        width: node.width
        text: node.label
        textFormat: Text.PlainText
        font.pixelSize: 10
        color: node.label_color
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.NoWrap
        maximumLineCount: 1
    }
}

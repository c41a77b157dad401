import QtQuick

// A text of the Help page: plain, left and top aligned, wrapping at word boundaries in its width.
// `need` is its wrapped height rounded up to a whole pixel, the height its box asks for.
Text {
    readonly property real need: Math.ceil(implicitHeight)
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    verticalAlignment: Text.AlignTop
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}

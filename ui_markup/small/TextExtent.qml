import QtQuick

// The heights a wrapped plain text takes at a width, measured apart from the text on show, whose
// height is set from them: all its lines, and its first line alone.
Item {
    id: extent
    property alias text: whole.text
    property alias font: whole.font
    property real text_width: 0
    readonly property real natural_height: whole.implicitHeight
    readonly property real first_line_height: first.implicitHeight
    visible: false

    Text {
        id: whole
        width: extent.text_width
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
    Text {
        id: first
        width: extent.text_width
        text: whole.text
        font: whole.font
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 1
    }
}

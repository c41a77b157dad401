import QtQuick
import Kavri
import QtQuick.Layouts

// A dialog's title: 17 px, weight 600, at the top of its row; a translation too long for one
// line wraps onto a second.
Text {
    property bool dark: false
    objectName: "title"
    Layout.fillWidth: true
    Layout.fillHeight: true
    textFormat: Text.PlainText
    font.pixelSize: 17
    font.weight: 600
    wrapMode: Text.WordWrap
    maximumLineCount: 2
    verticalAlignment: Text.AlignTop
    color: Theme.primary_text(dark)
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}

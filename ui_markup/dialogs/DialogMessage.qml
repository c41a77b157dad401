import QtQuick
import Kavri
import QtQuick.Layouts

// A dialog's wrapping message in the secondary text colour, at the top of its row.
Text {
    property bool dark: false
    objectName: "message"
    Layout.fillWidth: true
    Layout.fillHeight: true
    textFormat: Text.PlainText
    font.pixelSize: 12
    wrapMode: Text.WordWrap
    verticalAlignment: Text.AlignTop
    color: Theme.secondary_text(dark)
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}

import QtQuick
import Kavri
import QtQuick.Layouts

// A dialog's one-line title: 17 px, weight 600, at the top of its row.
Text {
    property bool dark: false
    objectName: "title"
    Layout.fillWidth: true
    Layout.fillHeight: true
    textFormat: Text.PlainText
    font.pixelSize: 17
    font.weight: 600
    maximumLineCount: 1
    verticalAlignment: Text.AlignTop
    color: dark ? "#e5edf0" : "#111827"
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}

import QtQuick
import Kavri
import QtQuick.Layouts

// The bottom row of a dialog card: an empty text takes the free width, so the buttons given after
// it end flush with the card's content edge, 8 px apart.
RowLayout {
    objectName: "button_row"
    Layout.fillWidth: true
    Layout.fillHeight: false
    Layout.preferredHeight: 36
    Layout.minimumHeight: 36
    Layout.maximumHeight: 36
    spacing: 8
    Text {
        objectName: "spacer"
        Layout.fillWidth: true
        text: ""
        Accessible.role: Accessible.StaticText
        Accessible.name: ""
    }
}

import QtQuick
import Kavri

// One related link of an announcement: its label on a background that lights up under the pointer.
Rectangle {
    id: button
    property color accent: Theme.default_accent
    property bool dark_mode: false
    property string label: ""
    signal clicked()
    height: 38
    radius: 7
    border.width: 0
    color: area.containsMouse ? Theme.link_hover_fill(dark_mode) : "transparent"
    Accessible.role: Accessible.Link
    Accessible.name: label
    activeFocusOnTab: true
    Accessible.onPressAction: button.clicked()

    Text {
        objectName: "label"
        x: 10
        y: 0
        width: button.width - 20
        height: button.height
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: button.accent
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    MouseArea {
        id: area
        objectName: "area"
        anchors.fill: parent
        enabled: true
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}

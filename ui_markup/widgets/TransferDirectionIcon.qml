import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// Outgoing (paper plane) or incoming (arrow into a tray), drawn in the host's colour.
Image {
    id: widget
    property string direction: ""
    property color color: Theme.default_accent
    readonly property bool outgoing: direction === "sent"
    readonly property string glyph: outgoing ? "send" : "receive"
    readonly property string tooltip_text: outgoing ? qsTr("发送方向：数据由本机发送。") : qsTr("接收方向：数据由本机接收。")
    width: 18
    height: 18
    sourceSize: Qt.size(18, 18)
    source: Colors.glyph(glyph, color)
    // Assistive tools read the image by what its tooltip says.
    Accessible.role: Accessible.Graphic
    Accessible.name: tooltip_text

    MouseArea {
        id: hover_area
        width: 18
        height: 18
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    DelayedToolTip {
        objectName: "tooltip"
        area: hover_area
        text: widget.tooltip_text
        restart_on_move: true
    }
}

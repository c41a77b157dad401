import QtQuick
import Kavri

// Complete, failed, in progress or waiting.
Rectangle {
    id: widget
    property string status: ""
    readonly property string glyph: status === "success" ? "status_success" : status === "failed" ? "status_failed" : status === "transferring" ? "status_transferring" : "status_waiting"
    readonly property string tooltip_text: status === "success" ? qsTr("传输状态：已完成。")
        : status === "failed" ? qsTr("传输状态：失败。")
        : status === "transferring" ? qsTr("传输状态：传输中。")
        : qsTr("传输状态：等待中。")
    color: "transparent"
    width: glyph_image.implicitWidth
    height: glyph_image.implicitHeight

    Image {
        id: glyph_image
        objectName: "glyph"
        width: 18
        height: 18
        sourceSize: Qt.size(18, 18)
        source: "image://glyph/" + widget.glyph
        Accessible.role: Accessible.Graphic
        Accessible.name: widget.tooltip_text
    }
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

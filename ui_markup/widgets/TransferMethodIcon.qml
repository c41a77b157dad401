import QtQuick
import Kavri

// How the data travelled: direct, relayed, through staging, or not recorded.
Image {
    id: widget
    property string method: ""
    readonly property bool is_staging: method === "staging" || method === "暂存" || method === "Staging" || method === "发送到暂存" || method === "Send to staging"
    readonly property string glyph: is_staging ? "method_staging" : method === "P2P" ? "method_p2p" : method === "中继" || method === "relay" ? "method_relay" : "method_unknown"
    readonly property string tooltip_text: is_staging ? qsTr("发送到暂存")
        : method === "P2P" ? qsTr("P2P 直连：设备之间直接传输。")
        : method === "中继" || method === "relay" ? qsTr("中继传输：通过中继节点转发。")
        : qsTr("传输方式未知：记录中没有保存连接方式。")
    width: 18
    height: 18
    sourceSize: Qt.size(18, 18)
    source: "image://glyph/" + glyph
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
